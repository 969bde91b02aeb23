/*
 * Answers a fixed set of WMI queries through a chain of reference-counted objects: CreateClass
 * makes a Locator, ConnectServer gives a Services, ExecQuery gives an Enumerator, and Next gives
 * ClassObjects whose Get fills a VARIANT. ExecQuery reads the facts and hands the finished rows to
 * the Enumerator, so the later calls read no files. Each object starts with one reference, which
 * belongs to whoever receives it. Names and query text are compared without regard to case.
 */
#include "wbem/Wbem.h"

#include <atomic>
#include <cwctype>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "wbem/SystemFacts.h"
#include "wbem/WbemClasses.h"
#include "winbase/Utf8.h"

const CLSID CLSID_WbemLocator = {0x5754a000, 0x0002, 0x0000, {0, 0, 0, 0, 0, 0, 0, 1}};
const IID IID_IWbemLocator = {0x5754a000, 0x0003, 0x0000, {0, 0, 0, 0, 0, 0, 0, 1}};
const IID IID_IWbemServices = {0x5754a000, 0x0004, 0x0000, {0, 0, 0, 0, 0, 0, 0, 1}};
const IID IID_IEnumWbemClassObject = {0x5754a000, 0x0005, 0x0000, {0, 0, 0, 0, 0, 0, 0, 1}};
const IID IID_IWbemClassObject = {0x5754a000, 0x0006, 0x0000, {0, 0, 0, 0, 0, 0, 0, 1}};

namespace wbem {

namespace {

std::wstring Upper(std::wstring text) {
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towupper(c));
    return text;
}

// Reference counting and QueryInterface for one interface besides IUnknown.
template <typename Interface>
class Object : public Interface {
public:
    explicit Object(const IID& iid) : iid_(iid) {}
    // Virtual because Release deletes through this class while derived classes hold the data; the
    // interfaces' own destructors are protected and not virtual.
    virtual ~Object() = default;

    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object)
            return E_POINTER;
        if (iid == iid_ || iid == IID_IUnknown) {
            // This reference is for the pointer being handed out, so the caller must release it
            // separately.
            AddRef();
            *object = static_cast<Interface*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override {
        // The result is kept in a local because the object may be gone by the return. Testing it
        // instead of reading the counter again lets just one thread see zero.
        ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

private:
    IID iid_;
    std::atomic<ULONG> references_{1};
};

using Properties = std::vector<std::pair<std::wstring, std::optional<std::wstring>>>;

class ClassObject : public Object<IWbemClassObject> {
public:
    explicit ClassObject(Properties properties)
        : Object(IID_IWbemClassObject), properties_(std::move(properties)) {}

    HRESULT Get(const wchar_t* name, LONG, VARIANT* value, CIMTYPE* type, LONG* flavor) override {
        if (!name || !value)
            return WBEM_E_INVALID_PARAMETER;
        for (const auto& [property, fact] : properties_) {
            if (Upper(property) != Upper(name))
                continue;
            VariantInit(value);
            // The string is a fresh allocation that the caller frees with VariantClear. An
            // unreadable fact still returns success, with VT_NULL, so callers must check vt before
            // using bstrVal.
            if (fact) {
                value->vt = VT_BSTR;
                value->bstrVal = SysAllocString(fact->c_str());
            } else {
                value->vt = VT_NULL;
            }
            if (type)
                *type = 8;  // CIM_STRING
            if (flavor)
                *flavor = 0;
            return WBEM_S_NO_ERROR;
        }
        return WBEM_E_NOT_FOUND;
    }

private:
    Properties properties_;
};

class Enumerator : public Object<IEnumWbemClassObject> {
public:
    explicit Enumerator(std::vector<Properties> rows)
        : Object(IID_IEnumWbemClassObject), rows_(std::move(rows)) {}

    HRESULT Next(LONG, ULONG count, IWbemClassObject** objects, ULONG* returned) override {
        if (!objects || !returned)
            return WBEM_E_INVALID_PARAMETER;
        *returned = 0;
        // The position persists between calls, so each row is handed out once. With one row and a
        // count of 1, the first call returns one object and WBEM_S_NO_ERROR, the second none and
        // WBEM_S_FALSE.
        while (*returned < count && next_ < rows_.size())
            objects[(*returned)++] = new ClassObject(rows_[next_++]);
        return *returned == count ? WBEM_S_NO_ERROR : WBEM_S_FALSE;
    }

private:
    std::vector<Properties> rows_;
    size_t next_ = 0;
};

// Keeps a missing fact distinct from an empty one, so that Get can report VT_NULL for the first
// and an empty string for the second.
std::optional<std::wstring> Widened(const std::optional<std::string>& fact) {
    if (!fact)
        return std::nullopt;
    return winbase::Utf8ToWide(*fact);
}

class Services : public Object<IWbemServices> {
public:
    Services() : Object(IID_IWbemServices) {}

    HRESULT ExecQuery(const BSTR language, const BSTR query, LONG, IWbemContext*,
                      IEnumWbemClassObject** result) override {
        if (!result || !language || !query)
            return WBEM_E_INVALID_PARAMETER;
        *result = nullptr;
        if (Upper(language) != L"WQL")
            return WBEM_E_INVALID_QUERY_TYPE;
        const std::wstring prefix = L"SELECT * FROM ";
        std::wstring text = query;
        // The prefix is 14 characters, must match with its single spaces and needs something after
        // it: "select * from Win32_OperatingSystem" passes, and the class name starts at index 14.
        // A WHERE clause would become part of that name and end in WBEM_E_INVALID_CLASS.
        if (text.size() <= prefix.size() || Upper(text.substr(0, prefix.size())) != prefix)
            return WBEM_E_INVALID_QUERY;
        std::wstring className = Upper(text.substr(prefix.size()));
        std::vector<Properties> rows;
        if (className == L"WIN32_COMPUTERSYSTEM") {
            // A supported class gives exactly one row, even when none of its facts can be read.
            rows.push_back({{L"Manufacturer", Widened(ReadDmiFact("sys_vendor"))},
                            {L"Model", Widened(ReadDmiFact("product_name"))}});
        } else if (className == L"WIN32_OPERATINGSYSTEM") {
            rows.push_back({{L"Caption", Widened(ReadOsReleaseField("PRETTY_NAME"))}});
        } else {
            return WBEM_E_INVALID_CLASS;
        }
        *result = new Enumerator(std::move(rows));
        return WBEM_S_NO_ERROR;
    }
};

class Locator : public Object<IWbemLocator> {
public:
    Locator() : Object(IID_IWbemLocator) {}

    HRESULT ConnectServer(const BSTR nameSpace, const BSTR, const BSTR, const BSTR, LONG, const BSTR,
                          IWbemContext*, IWbemServices** services) override {
        if (!services || !nameSpace)
            return WBEM_E_INVALID_PARAMETER;
        *services = nullptr;
        if (Upper(nameSpace) != L"ROOT\\CIMV2")
            return WBEM_E_INVALID_NAMESPACE;
        *services = new Services;
        return WBEM_S_NO_ERROR;
    }
};

}  // namespace

IUnknown* CreateClass(REFCLSID clsid) {
    if (clsid == CLSID_WbemLocator)
        return new Locator;
    return nullptr;
}

}  // namespace wbem

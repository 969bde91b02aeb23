#pragma once
// The script layer of the renderer (pages run in an embedded ECMAScript engine).
//
// CefV8Value is a value crossing between page script and native code: undefined, null, a
// boolean, a number, a string, an object, an array or a function. Values a page hands over
// are copies taken at the call (an object or array copied as its JSON form; a page function
// is only named, it cannot be called from native code); values native code makes go into the
// page as they are when handed over. Numbers follow the engine: IsInt and IsUInt tell whether
// the number is a 32-bit integer, IsDouble is true for every number. Use a value on one
// thread at a time.
//
// CefV8Handler serves native functions: those an extension declares and those made with
// CefV8Value::CreateFunction. Execute runs on the renderer thread while the page waits; true
// means handled (the page gets `retval`, or throws `exception` when it is not empty); false
// gives the page undefined.
//
// CefRegisterExtension (renderer thread, normally in OnWebKitInitialized) adds script that
// runs in every page context made afterwards, before the page's own scripts; inside it,
// "native function Name();" declares a native function Name served by the handler (the
// declaration may name parameters: "native function Name(a, b);").
//
// CefV8Context is one page's script context (a frame's page); GetCurrentContext is the one
// whose script is running, so inside Execute it names the calling page: its browser, and its
// frame, whose GetURL is the URL of that page. Renderer thread only.

#include <string>
#include <utility>
#include <vector>

#include "cef/Browser.h"
#include "cef/RefCounting.h"
#include "cef/String.h"
#include "cef/Time.h"

class CefV8Value;
class CefV8Exception;
using CefV8ValueList = std::vector<CefRefPtr<CefV8Value>>;

enum cef_v8_propertyattribute_t {
    V8_PROPERTY_ATTRIBUTE_NONE = 0,
    V8_PROPERTY_ATTRIBUTE_READONLY = 1 << 0,
    V8_PROPERTY_ATTRIBUTE_DONTENUM = 1 << 1,
    V8_PROPERTY_ATTRIBUTE_DONTDELETE = 1 << 2,
};
using PropertyAttribute = cef_v8_propertyattribute_t;

class CefV8Handler : public virtual CefBaseRefCounted {
public:
    virtual bool Execute(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
                         CefRefPtr<CefV8Value>& retval, CefString& exception) = 0;
};

class CefV8Value : public virtual CefBaseRefCounted {
public:
    enum class Kind { Undefined, Null, Bool, Number, String, Object, Array, Function, Date };

    static CefRefPtr<CefV8Value> CreateUndefined();
    static CefRefPtr<CefV8Value> CreateNull();
    static CefRefPtr<CefV8Value> CreateBool(bool value);
    static CefRefPtr<CefV8Value> CreateInt(int32_t value);
    static CefRefPtr<CefV8Value> CreateUInt(uint32_t value);
    static CefRefPtr<CefV8Value> CreateDouble(double value);
    static CefRefPtr<CefV8Value> CreateString(const CefString& value);
    static CefRefPtr<CefV8Value> CreateDate(const CefTime& date);
    static CefRefPtr<CefV8Value> CreateObject();
    static CefRefPtr<CefV8Value> CreateArray(int length);
    static CefRefPtr<CefV8Value> CreateFunction(const CefString& name, CefRefPtr<CefV8Handler> handler);

    bool IsValid() const { return true; }
    bool IsUndefined() const { return kind_ == Kind::Undefined; }
    bool IsNull() const { return kind_ == Kind::Null; }
    bool IsBool() const { return kind_ == Kind::Bool; }
    bool IsInt() const;
    bool IsUInt() const;
    bool IsDouble() const { return kind_ == Kind::Number; }
    bool IsString() const { return kind_ == Kind::String; }
    bool IsDate() const { return kind_ == Kind::Date; }
    // Arrays, functions and dates are objects too.
    bool IsObject() const {
        return kind_ == Kind::Object || kind_ == Kind::Array || kind_ == Kind::Function ||
               kind_ == Kind::Date;
    }
    bool IsArray() const { return kind_ == Kind::Array; }
    bool IsFunction() const { return kind_ == Kind::Function; }
    bool IsSame(CefRefPtr<CefV8Value> that) const { return that.get() == this; }
    Kind GetKind() const { return kind_; }

    // The value as that type, or its zero value when it is of another kind (numbers convert
    // as the engine does: truncated, wrapped to 32 bits).
    bool GetBoolValue() const { return kind_ == Kind::Bool && bool_; }
    int32_t GetIntValue() const;
    uint32_t GetUIntValue() const;
    double GetDoubleValue() const { return kind_ == Kind::Number ? number_ : 0.0; }
    CefString GetStringValue() const { return kind_ == Kind::String ? string_ : CefString(); }
    CefTime GetDateValue() const { return kind_ == Kind::Date ? CefTime(number_) : CefTime(); }

    // Objects (keys) and arrays (indexes). False or null on other kinds.
    bool HasValue(const CefString& key) const;
    bool HasValue(int index) const;
    bool DeleteValue(const CefString& key);
    CefRefPtr<CefV8Value> GetValue(const CefString& key) const;
    CefRefPtr<CefV8Value> GetValue(int index) const;
    bool SetValue(const CefString& key, CefRefPtr<CefV8Value> value, PropertyAttribute attribute);
    bool SetValue(int index, CefRefPtr<CefV8Value> value);
    bool GetKeys(std::vector<CefString>& keys) const;
    int GetArrayLength() const { return kind_ == Kind::Array ? static_cast<int>(elements_.size()) : 0; }

    // Functions: the name, and for native ones the handler, which ExecuteFunction calls
    // directly; a page function cannot be called from here (null).
    CefString GetFunctionName() const { return kind_ == Kind::Function ? string_ : CefString(); }
    CefRefPtr<CefV8Handler> GetFunctionHandler() const { return handler_; }
    CefRefPtr<CefV8Value> ExecuteFunction(CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments);
    // The error the last ExecuteFunction threw, empty when none.
    CefString GetException() const { return exception_; }

    struct Property {
        CefString key;
        CefRefPtr<CefV8Value> value;
        PropertyAttribute attribute;
    };
    const std::vector<Property>& Properties() const { return properties_; }
    const std::vector<CefRefPtr<CefV8Value>>& Elements() const { return elements_; }

private:
    explicit CefV8Value(Kind kind) : kind_(kind) {}

    Kind kind_;
    bool bool_ = false;
    double number_ = 0.0;  // a number, a date's seconds since 1970
    CefString string_;     // a string's text, a function's name
    std::vector<Property> properties_;
    std::vector<CefRefPtr<CefV8Value>> elements_;
    CefRefPtr<CefV8Handler> handler_;
    CefString exception_;

    IMPLEMENT_REFCOUNTING(CefV8Value);
};

class CefV8Exception : public virtual CefBaseRefCounted {
public:
    CefV8Exception(CefString message, CefString resource, int line)
        : message_(std::move(message)), resource_(std::move(resource)), line_(line) {}

    CefString GetMessage() const { return message_; }
    CefString GetScriptResourceName() const { return resource_; }
    int GetLineNumber() const { return line_; }

private:
    CefString message_;
    CefString resource_;
    int line_;

    IMPLEMENT_REFCOUNTING(CefV8Exception);
};

class CefV8Context : public virtual CefBaseRefCounted {
public:
    // The context whose script runs now (inside a native call: the caller's); null outside.
    static CefRefPtr<CefV8Context> GetCurrentContext();
    // The context entered last (by script running or by Enter); null outside.
    static CefRefPtr<CefV8Context> GetEnteredContext();
    static bool InContext();

    // False once its page is gone.
    virtual bool IsValid() = 0;
    virtual CefRefPtr<CefBrowser> GetBrowser() = 0;
    // The frame of this context's page: GetURL gives that page's URL, also after the frame
    // moved on to another page.
    virtual CefRefPtr<CefFrame> GetFrame() = 0;
    virtual bool Enter() = 0;
    virtual bool Exit() = 0;
    virtual bool IsSame(CefRefPtr<CefV8Context> that) = 0;
    // Runs `code` in this context: true with its value in `retval`, or false with the error.
    virtual bool Eval(const CefString& code, const CefString& script_url, int start_line,
                      CefRefPtr<CefV8Value>& retval, CefRefPtr<CefV8Exception>& exception) = 0;
};

// Renderer thread only. False for an empty name or code, or a name already registered.
bool CefRegisterExtension(const CefString& extension_name, const CefString& javascript_code,
                          CefRefPtr<CefV8Handler> handler);

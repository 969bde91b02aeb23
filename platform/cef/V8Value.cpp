/*
 * Builds script values and reads them back. One class serves for all kinds: kind_ tells which
 * fields count, with number_ shared by numbers and dates and string_ by strings and function
 * names. The Create functions set both, and the readers test kind_ first or look into a container
 * that stays empty for other kinds, so a wrong kind yields zero, null or false and no error.
 * Nothing here locks.
 */
#include <cmath>
#include <limits>

#include "cef/V8.h"

namespace {

// ECMAScript's ToUint32: truncate, then wrap modulo 2^32.
uint32_t ToUint32(double number) {
    // NaN and the infinities give 0; converting them to an integer would be undefined behaviour.
    if (!std::isfinite(number))
        return 0;
    // fmod keeps the sign of its input, so negatives are lifted by 2^32 afterwards: -1 becomes
    // 4294967295, and 4294967297.5 is cut to 4294967297 and wraps to 1.
    double wrapped = std::fmod(std::trunc(number), 4294967296.0);
    if (wrapped < 0)
        wrapped += 4294967296.0;
    return static_cast<uint32_t>(wrapped);
}

bool IsWhole(double number) {
    // The finite test is needed because an infinity equals its own truncation.
    return std::isfinite(number) && std::trunc(number) == number;
}

}  // namespace

CefRefPtr<CefV8Value> CefV8Value::CreateUndefined() {
    return new CefV8Value(Kind::Undefined);
}

CefRefPtr<CefV8Value> CefV8Value::CreateNull() {
    return new CefV8Value(Kind::Null);
}

CefRefPtr<CefV8Value> CefV8Value::CreateBool(bool value) {
    CefRefPtr<CefV8Value> result = new CefV8Value(Kind::Bool);
    result->bool_ = value;
    return result;
}

CefRefPtr<CefV8Value> CefV8Value::CreateInt(int32_t value) {
    // A double holds every 32-bit integer exactly, so the value still passes IsInt and reads back
    // unchanged.
    return CreateDouble(value);
}

CefRefPtr<CefV8Value> CefV8Value::CreateUInt(uint32_t value) {
    return CreateDouble(value);
}

CefRefPtr<CefV8Value> CefV8Value::CreateDouble(double value) {
    CefRefPtr<CefV8Value> result = new CefV8Value(Kind::Number);
    result->number_ = value;
    return result;
}

CefRefPtr<CefV8Value> CefV8Value::CreateString(const CefString& value) {
    CefRefPtr<CefV8Value> result = new CefV8Value(Kind::String);
    result->string_ = value;
    return result;
}

CefRefPtr<CefV8Value> CefV8Value::CreateDate(const CefTime& date) {
    CefRefPtr<CefV8Value> result = new CefV8Value(Kind::Date);
    result->number_ = date.GetDoubleT();
    return result;
}

CefRefPtr<CefV8Value> CefV8Value::CreateObject() {
    return new CefV8Value(Kind::Object);
}

CefRefPtr<CefV8Value> CefV8Value::CreateArray(int length) {
    CefRefPtr<CefV8Value> result = new CefV8Value(Kind::Array);
    // Slots are filled with undefined values, not null pointers. A zero or negative length gives
    // an empty array.
    if (length > 0)
        for (int i = 0; i < length; ++i)
            result->elements_.push_back(CreateUndefined());
    return result;
}

CefRefPtr<CefV8Value> CefV8Value::CreateFunction(const CefString& name, CefRefPtr<CefV8Handler> handler) {
    CefRefPtr<CefV8Value> result = new CefV8Value(Kind::Function);
    result->string_ = name;
    result->handler_ = handler;
    return result;
}

// Judged by the value, not by the Create function used: 5 is both IsInt and IsUInt, 3000000000 is
// IsUInt alone, 2.5 is neither.
bool CefV8Value::IsInt() const {
    return kind_ == Kind::Number && IsWhole(number_) && number_ >= std::numeric_limits<int32_t>::min() &&
           number_ <= std::numeric_limits<int32_t>::max();
}

bool CefV8Value::IsUInt() const {
    return kind_ == Kind::Number && IsWhole(number_) && number_ >= 0 &&
           number_ <= std::numeric_limits<uint32_t>::max();
}

int32_t CefV8Value::GetIntValue() const {
    // Goes through the unsigned wrap first, so 4294967295 reads as -1.
    return kind_ == Kind::Number ? static_cast<int32_t>(ToUint32(number_)) : 0;
}

uint32_t CefV8Value::GetUIntValue() const {
    return kind_ == Kind::Number ? ToUint32(number_) : 0;
}

// Searches the named properties; array elements are reached through the int overload.
bool CefV8Value::HasValue(const CefString& key) const {
    for (const Property& property : properties_)
        if (property.key == key)
            return true;
    return false;
}

bool CefV8Value::HasValue(int index) const {
    return kind_ == Kind::Array && index >= 0 && static_cast<size_t>(index) < elements_.size();
}

bool CefV8Value::DeleteValue(const CefString& key) {
    for (auto it = properties_.begin(); it != properties_.end(); ++it) {
        if (it->key == key) {
            if (it->attribute & V8_PROPERTY_ATTRIBUTE_DONTDELETE)
                return false;
            properties_.erase(it);
            return true;
        }
    }
    return false;
}

CefRefPtr<CefV8Value> CefV8Value::GetValue(const CefString& key) const {
    for (const Property& property : properties_)
        if (property.key == key)
            return property.value;
    return nullptr;
}

CefRefPtr<CefV8Value> CefV8Value::GetValue(int index) const {
    return HasValue(index) ? elements_[static_cast<size_t>(index)] : nullptr;
}

bool CefV8Value::SetValue(const CefString& key, CefRefPtr<CefV8Value> value, PropertyAttribute attribute) {
    // Refusing a null value keeps a null from GetValue meaning that the key or index is absent.
    if (!IsObject() || !value)
        return false;
    for (Property& property : properties_) {
        if (property.key == key) {
            // An existing property keeps its attribute; the one passed in counts just for a new
            // key.
            if (property.attribute & V8_PROPERTY_ATTRIBUTE_READONLY)
                return false;
            property.value = value;
            return true;
        }
    }
    properties_.push_back(Property{key, value, attribute});
    return true;
}

bool CefV8Value::SetValue(int index, CefRefPtr<CefV8Value> value) {
    if (kind_ != Kind::Array || index < 0 || !value)
        return false;
    // Writing index 4 of a two-element array grows it to five; slots 2 and 3 share one undefined
    // value.
    if (static_cast<size_t>(index) >= elements_.size())
        elements_.resize(static_cast<size_t>(index) + 1, CreateUndefined());
    elements_[static_cast<size_t>(index)] = value;
    return true;
}

bool CefV8Value::GetKeys(std::vector<CefString>& keys) const {
    if (!IsObject())
        return false;
    // Indexes come first, then named properties in the order they were added. On a value that is
    // not an object, `keys` is left untouched.
    keys.clear();
    if (kind_ == Kind::Array)
        for (size_t i = 0; i < elements_.size(); ++i)
            keys.push_back(CefString(std::to_wstring(i)));
    for (const Property& property : properties_)
        if (!(property.attribute & V8_PROPERTY_ATTRIBUTE_DONTENUM))
            keys.push_back(property.key);
    return true;
}

CefRefPtr<CefV8Value> CefV8Value::ExecuteFunction(CefRefPtr<CefV8Value> object,
                                                  const CefV8ValueList& arguments) {
    // Cleared first, so that a null result can be told apart afterwards: with GetException set the
    // handler threw, with it empty there was nothing to call.
    exception_.clear();
    if (kind_ != Kind::Function || !handler_)
        return nullptr;
    CefRefPtr<CefV8Value> retval;
    CefString exception;
    // When the handler returns false, its exception text is dropped and the result is undefined.
    if (!handler_->Execute(string_, object ? object : CreateUndefined(), arguments, retval, exception))
        return CreateUndefined();
    if (!exception.empty()) {
        exception_ = exception;
        return nullptr;
    }
    return retval ? retval : CreateUndefined();
}

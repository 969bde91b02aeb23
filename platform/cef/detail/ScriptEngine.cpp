/*
 * Runs a page's scripts in a Duktape heap of its own and carries values between them and native
 * code. Duktape reports errors by unwinding past C++ frames, so calls that may fail are made in
 * small "step" functions under duk_safe_call, which hold plain data only. ReadValue brings values
 * out, and PushValue puts them in by way of a PushPlan. Script calls reach the PageHost through
 * natives that do their C++ work in Guarded and leave the throwing to Finish. An engine belongs to
 * one thread at a time, as nothing here locks.
 */
#include "cef/detail/ScriptEngine.h"

#include <duktape.h>
#include <json/reader.h>
#include <json/value.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <regex>
#include <vector>

#include "cef/detail/Extensions.h"
#include "cef/detail/Log.h"
#include "cef/detail/Utf8.h"

namespace cef::detail {
namespace {

// Each page's heap may grow to this many bytes; beyond it allocations fail and the script
// that asked gets an error.
constexpr size_t kHeapCap = 64u << 20;
// The outermost value has depth 0, so what lies at depth 33 becomes undefined. In Plan this also
// ends the recursion for a native object that contains itself.
constexpr int kMaxValueDepth = 32;

// ---- memory ---------------------------------------------------------------------------

struct Heap {
    // Lets a native find its page from nothing but the duk_context; see HostOf.
    ScriptEngine* engine;
    // The sum of the sizes asked for; the headers in front of the blocks are not counted.
    size_t used = 0;
};

// Duktape frees a block without naming its size, so the size is stored in front of it. The
// alignment makes the header's length a multiple of the strictest one, which keeps the memory
// behind it aligned for any type.
struct alignas(std::max_align_t) BlockHeader {
    size_t size;
};

void* Allocate(void* udata, duk_size_t size) {
    Heap* heap = static_cast<Heap*>(udata);
    if (size == 0)
        return nullptr;
    // The first test keeps the sum in the second from overflowing. With 60 MiB in use, a request
    // for 5 MiB is refused. Duktape answers a refusal by collecting garbage and trying again
    // before it raises an error.
    if (size > kHeapCap || heap->used + size > kHeapCap)
        return nullptr;
    auto* block = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + size));
    if (!block)
        return nullptr;
    block->size = size;
    heap->used += size;
    return block + 1;
}

void Free(void* udata, void* pointer) {
    if (!pointer)
        return;
    Heap* heap = static_cast<Heap*>(udata);
    BlockHeader* block = static_cast<BlockHeader*>(pointer) - 1;
    heap->used -= block->size;
    std::free(block);
}

void* Reallocate(void* udata, void* pointer, duk_size_t size) {
    if (!pointer)
        return Allocate(udata, size);
    if (size == 0) {
        Free(udata, pointer);
        return nullptr;
    }
    Heap* heap = static_cast<Heap*>(udata);
    BlockHeader* block = static_cast<BlockHeader*>(pointer) - 1;
    // Read before realloc, which may free the old block.
    const size_t old = block->size;
    // Only growth is checked, and only by its difference; shrinking is allowed even at the cap.
    // After a refusal the old block and the count are unchanged, as realloc's contract demands.
    if (size > old && (size > kHeapCap || heap->used + (size - old) > kHeapCap))
        return nullptr;
    auto* grown = static_cast<BlockHeader*>(std::realloc(block, sizeof(BlockHeader) + size));
    if (!grown)
        return nullptr;
    grown->size = size;
    // With 1000 bytes in use, growing a block from 100 to 160 gives 1000 - 100 + 160 = 1060.
    heap->used = heap->used - old + size;
    return grown + 1;
}

// Only reached on an error outside every protected call, which the engine never makes.
void Fatal(void*, const char* message) {
    Log(LOGSEVERITY_FATAL, std::string("script engine fatal error: ") + (message ? message : ""));
    // Duktape requires that a fatal handler does not return.
    std::abort();
}

Heap& HeapOf(duk_context* ctx) {
    // The udata given to duk_create_heap comes back here, so no global table from context to page
    // is needed.
    duk_memory_functions functions;
    duk_get_memory_functions(ctx, &functions);
    return *static_cast<Heap*>(functions.udata);
}

PageHost& HostOf(duk_context* ctx) {
    return HeapOf(ctx).engine->Host();
}

// ---- text -----------------------------------------------------------------------------

// The engine's strings are UTF-8 in which a character beyond U+FFFF made by script escapes
// is a pair of encoded surrogates; a pair becomes its character, a lone one U+FFFD.
std::wstring FromEngineText(const char* data, size_t size) {
    std::wstring out;
    out.reserve(size);
    size_t i = 0;
    auto decodeSurrogate = [&](size_t at, char32_t& value) {
        if (at + 3 > size)
            return false;
        const auto* b = reinterpret_cast<const unsigned char*>(data + at);
        // Lead byte ED with a second byte from A0 up is a surrogate; ED with 80 to 9F is an
        // ordinary character below U+D800 and is left to the normal path.
        if (b[0] != 0xED || (b[1] & 0xC0) != 0x80 || (b[2] & 0xC0) != 0x80 || b[1] < 0xA0)
            return false;
        // The bytes ED A0 BD give 0xD000 | 0x800 | 0x3D = 0xD83D.
        value = 0xD000 | ((b[1] & 0x3F) << 6) | (b[2] & 0x3F);
        return true;
    };
    while (i < size) {
        char32_t high = 0;
        if (decodeSurrogate(i, high)) {
            char32_t low = 0;
            // Only a high half followed by a low half is joined: D83D and DE00 add up to 0x10000 +
            // 0xF400 + 0x200 = 0x1F600. Otherwise just three bytes are consumed, so the following
            // surrogate gets its own chance to start a pair.
            if (high < 0xDC00 && decodeSurrogate(i + 3, low) && low >= 0xDC00) {
                out += static_cast<wchar_t>(0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00));
                i += 6;
            } else {
                out += L'\uFFFD';
                i += 3;
            }
            continue;
        }
        size_t next = i + 1;
        // Takes the lead byte and at most three continuation bytes, so one character of up to four
        // bytes is converted at a time and the loop always advances.
        while (next < size && (static_cast<unsigned char>(data[next]) & 0xC0) == 0x80 && next - i < 4)
            ++next;
        out += FromUtf8(std::string_view(data + i, next - i));
        i = next;
    }
    return out;
}

std::wstring EngineString(const std::string& text) {
    return FromEngineText(text.data(), text.size());
}

std::wstring StringAt(duk_context* ctx, duk_idx_t index) {
    duk_size_t size = 0;
    // Does not convert: a value that is no string gives null here and so an empty result. TextOf
    // is the converting counterpart.
    const char* data = duk_get_lstring(ctx, index, &size);
    return data ? FromEngineText(data, size) : std::wstring();
}

// ---- protected steps: only the engine's C interface and plain data inside -------------

struct Bytes {
    // Borrowed, not owned: the caller's string must outlive the protected call.
    const char* data;
    size_t size;
};

duk_ret_t PushStringStep(duk_context* ctx, void* udata) {
    const Bytes* bytes = static_cast<const Bytes*>(udata);
    // Copies the bytes into the page's heap and raises an error when that is full, which is why it
    // runs under duk_safe_call.
    duk_push_lstring(ctx, bytes->data, bytes->size);
    return 1;
}

// Pushes the string or nothing; false when the heap is full.
bool PushString(duk_context* ctx, const std::string& text) {
    Bytes bytes{text.data(), text.size()};
    if (duk_safe_call(ctx, PushStringStep, &bytes, 0, 1) != DUK_EXEC_SUCCESS) {
        // A failed duk_safe_call still leaves its one promised result, the error, and this drops
        // it to restore the stack.
        duk_pop(ctx);
        return false;
    }
    return true;
}

duk_ret_t PushErrorStep(duk_context* ctx, void* udata) {
    const Bytes* bytes = static_cast<const Bytes*>(udata);
    // The text is passed as an argument with its length, so percent signs in it are not read as
    // format codes.
    duk_push_error_object(ctx, DUK_ERR_ERROR, "%.*s", static_cast<int>(bytes->size), bytes->data);
    return 1;
}

duk_ret_t JsonStep(duk_context* ctx, void*) {
    duk_json_encode(ctx, -1);
    return 1;
}

duk_ret_t NameStep(duk_context* ctx, void*) {
    // Reading a property can run a getter of the page, which may throw; hence a step of its own.
    duk_get_prop_string(ctx, -1, "name");
    return 1;
}

duk_ret_t ToStringStep(duk_context* ctx, void*) {
    duk_to_string(ctx, -1);
    return 1;
}

// The text of any value (String(value)); "" when even that fails.
std::wstring TextOf(duk_context* ctx, duk_idx_t index) {
    // The step consumes and converts its argument, so it works on a copy and the caller's value
    // stays as it was. The conversion may call the page's own toString.
    duk_dup(ctx, index);
    std::wstring text;
    if (duk_safe_call(ctx, ToStringStep, nullptr, 1, 1) == DUK_EXEC_SUCCESS)
        text = StringAt(ctx, -1);
    duk_pop(ctx);
    return text;
}

// [value] -> [milliseconds since 1970, or undefined when the value is no Date], through the
// page's original Date functions that InstallPageStep kept in the global stash.
duk_ret_t DateTimeStep(duk_context* ctx, void*) {
    // The stack goes from [value] to [value, stash], [value, stash, function], [value, function]
    // and [function, value], the order duk_call expects.
    duk_push_global_stash(ctx);
    duk_get_prop_string(ctx, -1, "dateTime");
    duk_remove(ctx, -2);
    duk_insert(ctx, -2);
    duk_call(ctx, 1);
    return 1;
}

// Milliseconds of a page's Date at `index`; false for any other value.
bool DateAt(duk_context* ctx, duk_idx_t index, double& milliseconds) {
    duk_dup(ctx, index);
    bool date = false;
    // The helper returns undefined for anything but a Date, so a number marks a date. When it is
    // none, `milliseconds` is left untouched.
    if (duk_safe_call(ctx, DateTimeStep, nullptr, 1, 1) == DUK_EXEC_SUCCESS && duk_is_number(ctx, -1)) {
        milliseconds = duk_get_number(ctx, -1);
        date = true;
    }
    duk_pop(ctx);
    return date;
}

struct LineOut {
    int line;
};

duk_ret_t LineStep(duk_context* ctx, void* udata) {
    static_cast<LineOut*>(udata)->line = 0;
    // Error objects carry lineNumber, but a script can throw anything: a thrown string, or a
    // lineNumber that is no number, gives 0.
    if (duk_is_object(ctx, -1)) {
        duk_get_prop_string(ctx, -1, "lineNumber");
        static_cast<LineOut*>(udata)->line = duk_get_int(ctx, -1);
    }
    return 0;
}

// ---- values between the page and native code -----------------------------------------

CefRefPtr<CefV8Value> FromJson(const Json::Value& json, int depth) {
    if (depth > kMaxValueDepth)
        return CefV8Value::CreateUndefined();
    switch (json.type()) {
        case Json::nullValue:
            return CefV8Value::CreateNull();
        case Json::booleanValue:
            return CefV8Value::CreateBool(json.asBool());
        case Json::intValue:
        case Json::uintValue:
        case Json::realValue:
            return CefV8Value::CreateDouble(json.asDouble());
        case Json::stringValue:
            // Text taken from the JSON is still in the engine's encoding, so it goes through the
            // same surrogate handling as StringAt.
            return CefV8Value::CreateString(CefString(EngineString(json.asString())));
        case Json::arrayValue: {
            CefRefPtr<CefV8Value> array = CefV8Value::CreateArray(static_cast<int>(json.size()));
            for (Json::ArrayIndex i = 0; i < json.size(); ++i)
                array->SetValue(static_cast<int>(i), FromJson(json[i], depth + 1));
            return array;
        }
        case Json::objectValue: {
            CefRefPtr<CefV8Value> object = CefV8Value::CreateObject();
            for (const std::string& key : json.getMemberNames())
                object->SetValue(CefString(EngineString(key)), FromJson(json[key], depth + 1),
                                 V8_PROPERTY_ATTRIBUTE_NONE);
            return object;
        }
    }
    return CefV8Value::CreateUndefined();
}

CefRefPtr<CefV8Value> ReadValue(duk_context* ctx, duk_idx_t index) {
    switch (duk_get_type(ctx, index)) {
        case DUK_TYPE_NULL:
            return CefV8Value::CreateNull();
        case DUK_TYPE_BOOLEAN:
            return CefV8Value::CreateBool(duk_get_boolean(ctx, index) != 0);
        case DUK_TYPE_NUMBER:
            return CefV8Value::CreateDouble(duk_get_number(ctx, index));
        case DUK_TYPE_STRING:
            return CefV8Value::CreateString(CefString(StringAt(ctx, index)));
        case DUK_TYPE_LIGHTFUNC:
        case DUK_TYPE_OBJECT:
            break;
        // Undefined ends here, as do engine types without a counterpart, such as raw buffers.
        default:
            return CefV8Value::CreateUndefined();
    }
    // Tested before the JSON path, which has no form for functions. Only the name crosses; the
    // result has no handler, so native code cannot call back into the page's function through it.
    if (duk_is_function(ctx, index)) {
        duk_dup(ctx, index);
        std::wstring name;
        if (duk_safe_call(ctx, NameStep, nullptr, 1, 1) == DUK_EXEC_SUCCESS && duk_is_string(ctx, -1))
            name = StringAt(ctx, -1);
        duk_pop(ctx);
        return CefV8Value::CreateFunction(CefString(name), nullptr);
    }
    double milliseconds = 0;
    // Also ahead of the JSON path, which would turn a Date into text. Only the outermost value is
    // tested, so a Date inside an object does arrive as its JSON string. The engine counts
    // milliseconds and CefTime seconds: 1500 becomes 1.5.
    if (DateAt(ctx, index, milliseconds))
        return CefV8Value::CreateDate(CefTime(milliseconds / 1000.0));
    // Objects and arrays cross as their JSON form (a cycle or a throwing getter: empty).
    duk_dup(ctx, index);
    std::string json;
    // Encoding can succeed without giving a string, for example when the object's toJSON returns
    // undefined; `json` then stays empty.
    if (duk_safe_call(ctx, JsonStep, nullptr, 1, 1) == DUK_EXEC_SUCCESS && duk_is_string(ctx, -1)) {
        duk_size_t size = 0;
        const char* data = duk_get_lstring(ctx, -1, &size);
        json.assign(data, size);
    }
    const bool isArray = duk_is_array(ctx, index) != 0;
    duk_pop(ctx);
    Json::Value parsed;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    if (json.empty() || !reader->parse(json.data(), json.data() + json.size(), &parsed, nullptr))
        return isArray ? CefV8Value::CreateArray(0) : CefV8Value::CreateObject();
    return FromJson(parsed, 0);
}

// A value to push, as a flat list of steps over plain data (the step runner must not hold
// anything with a destructor: an error unwinds it).
struct PushOp {
    enum Kind {
        Undefined,
        Null,
        Bool,
        Number,
        String,
        Object,
        Array,
        Function,
        Date,
        Key,
        Define,
        Index
    } kind;
    // The number itself, 0 or 1 for a Bool, milliseconds for a Date, or the position for an Index.
    double number = 0;
    // Points into PushPlan::texts, so an operation is usable only while its plan lives.
    const char* data = nullptr;
    size_t size = 0;
    unsigned flags = 0;
    // For Function: the id under which NativeCall later finds the handler.
    int magic = 0;
};

struct PushPlan {
    std::vector<PushOp> ops;
    // A deque, because appending to it does not move the strings already there. In a vector,
    // growth would move short strings along with their characters, and the pointers handed out by
    // Keep would dangle.
    std::deque<std::string> texts;
    const char* Keep(std::string text, size_t& size) {
        texts.push_back(std::move(text));
        size = texts.back().size();
        return texts.back().data();
    }
};

// Writes the operations in the order a stack machine needs. An object {a: 1} becomes Object, Key
// "a", Number 1, Define; an array [true] becomes Array, Bool 1, Index 0. After each value's
// operations exactly one new entry is on the stack, which Define and Index rely on.
void Plan(const CefV8Value* value, PushPlan& plan, int depth) {
    PushOp op{PushOp::Undefined};
    if (!value || depth > kMaxValueDepth) {
        plan.ops.push_back(op);
        return;
    }
    switch (value->GetKind()) {
        case CefV8Value::Kind::Undefined:
            break;
        case CefV8Value::Kind::Null:
            op.kind = PushOp::Null;
            break;
        case CefV8Value::Kind::Bool:
            op.kind = PushOp::Bool;
            op.number = value->GetBoolValue() ? 1 : 0;
            break;
        case CefV8Value::Kind::Number:
            op.kind = PushOp::Number;
            op.number = value->GetDoubleValue();
            break;
        case CefV8Value::Kind::String:
            op.kind = PushOp::String;
            op.data = plan.Keep(value->GetStringValue().ToString(), op.size);
            break;
        case CefV8Value::Kind::Date:
            op.kind = PushOp::Date;
            op.number = value->GetDateValue().GetDoubleT() * 1000.0;
            break;
        case CefV8Value::Kind::Function:
            op.magic = NativeFunctionIdFor(*value);
            // A function without a native id reaches the page as undefined.
            op.kind = op.magic >= 0 ? PushOp::Function : PushOp::Undefined;
            break;
        case CefV8Value::Kind::Object:
            plan.ops.push_back(PushOp{PushOp::Object});
            for (const CefV8Value::Property& property : value->Properties()) {
                PushOp key{PushOp::Key};
                key.data = plan.Keep(property.key.ToString(), key.size);
                plan.ops.push_back(key);
                Plan(property.value.get(), plan, depth + 1);
                PushOp define{PushOp::Define};
                // The HAVE flags say that all these traits are given, so a trait left unset below
                // is switched off explicitly. The native attributes are negative and Duktape's are
                // positive: READONLY with DONTENUM leaves the property configurable only.
                define.flags = DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_HAVE_WRITABLE |
                               DUK_DEFPROP_HAVE_ENUMERABLE | DUK_DEFPROP_HAVE_CONFIGURABLE;
                if (!(property.attribute & V8_PROPERTY_ATTRIBUTE_READONLY))
                    define.flags |= DUK_DEFPROP_WRITABLE;
                if (!(property.attribute & V8_PROPERTY_ATTRIBUTE_DONTENUM))
                    define.flags |= DUK_DEFPROP_ENUMERABLE;
                if (!(property.attribute & V8_PROPERTY_ATTRIBUTE_DONTDELETE))
                    define.flags |= DUK_DEFPROP_CONFIGURABLE;
                plan.ops.push_back(define);
            }
            // Objects and arrays have already added their operations; falling through would add a
            // stray undefined.
            return;
        case CefV8Value::Kind::Array: {
            plan.ops.push_back(PushOp{PushOp::Array});
            const auto& elements = value->Elements();
            for (size_t i = 0; i < elements.size(); ++i) {
                Plan(elements[i].get(), plan, depth + 1);
                PushOp index{PushOp::Index};
                index.number = static_cast<double>(i);
                plan.ops.push_back(index);
            }
            return;
        }
    }
    plan.ops.push_back(op);
}

duk_ret_t NativeCall(duk_context* ctx);

// Holds no object with a destructor, because a full heap can unwind it at any push. The plan
// belongs to PushValue, outside the protected call, and duk_safe_call clears whatever was half
// built.
duk_ret_t RunPlanStep(duk_context* ctx, void* udata) {
    const PushPlan* plan = static_cast<const PushPlan*>(udata);
    for (const PushOp& op : plan->ops) {
        switch (op.kind) {
            case PushOp::Undefined:
                duk_push_undefined(ctx);
                break;
            case PushOp::Null:
                duk_push_null(ctx);
                break;
            case PushOp::Bool:
                duk_push_boolean(ctx, op.number != 0);
                break;
            case PushOp::Number:
                duk_push_number(ctx, op.number);
                break;
            case PushOp::String:
            case PushOp::Key:
                duk_push_lstring(ctx, op.data, op.size);
                break;
            case PushOp::Object:
                duk_push_object(ctx);
                break;
            case PushOp::Array:
                duk_push_array(ctx);
                break;
            case PushOp::Function:
                // DUK_VARARGS leaves the stack as the script passed it, so NativeCallBody can take
                // duk_get_top as the argument count.
                duk_push_c_function(ctx, NativeCall, DUK_VARARGS);
                duk_set_magic(ctx, -1, op.magic);
                break;
            case PushOp::Date:
                // Uses the constructor that InstallPageStep put in the stash, so a page that
                // replaces its global Date still gets real dates from native code.
                duk_push_global_stash(ctx);
                duk_get_prop_string(ctx, -1, "Date");
                duk_remove(ctx, -2);
                duk_push_number(ctx, op.number);
                duk_new(ctx, 1);
                break;
            case PushOp::Define:
                // The stack is [object, key, value]; this takes the upper two and leaves the
                // object for the next property.
                duk_def_prop(ctx, -3, op.flags);
                break;
            case PushOp::Index:
                // The stack is [array, element]; the element is taken and the array remains.
                duk_put_prop_index(ctx, -2, static_cast<duk_uarridx_t>(op.number));
                break;
        }
    }
    return 1;
}

// Pushes the value (undefined for nothing); false when the heap is full.
bool PushValue(duk_context* ctx, const CefV8Value* value) {
    PushPlan plan;
    Plan(value, plan, 0);
    // The plan is complete before the engine is touched, and it is destroyed normally afterwards
    // whether or not the steps succeeded.
    if (duk_safe_call(ctx, RunPlanStep, &plan, 0, 1) != DUK_EXEC_SUCCESS) {
        duk_pop(ctx);
        return false;
    }
    return true;
}

// ---- the page's natives ---------------------------------------------------------------

// What a native call leaves for the engine: a value on the stack, nothing, or an error to
// throw (pushed).
enum class Outcome { Value, Nothing, Throw, Fail };

duk_ret_t Finish(duk_context* ctx, Outcome outcome) {
    switch (outcome) {
        case Outcome::Value:
            return 1;
        case Outcome::Nothing:
            return 0;
        case Outcome::Throw:
            // Does not return: it unwinds to the nearest protected call. By then the native's C++
            // objects must be gone, which is why the bodies return an Outcome instead of throwing
            // themselves.
            return duk_throw(ctx);
        case Outcome::Fail:
            break;
    }
    // Duktape turns this negative return value into a generic Error in the script.
    return DUK_RET_ERROR;
}

// Guards a native's C++ part: everything it made is gone before Finish may unwind.
template <typename Body>
Outcome Guarded(const char* what, Body body) {
    // A C++ exception must not travel through Duktape's C frames. It is logged here and the script
    // gets the generic error of Outcome::Fail.
    try {
        return body();
    } catch (const std::exception& error) {
        Log(LOGSEVERITY_ERROR, std::string(what) + " failed: " + error.what());
    } catch (...) {
        Log(LOGSEVERITY_ERROR, std::string(what) + " failed");
    }
    return Outcome::Fail;
}

Outcome NativeCallBody(duk_context* ctx) {
    // The id was attached to this function object by RunPlanStep or PageNative, so one C function
    // serves every native.
    const int id = duk_get_current_magic(ctx);
    const duk_idx_t count = duk_get_top(ctx);
    CefV8ValueList arguments;
    for (duk_idx_t i = 0; i < count; ++i)
        arguments.push_back(ReadValue(ctx, i));
    CefRefPtr<CefV8Value> retval;
    std::wstring exception;
    // A call the handler does not accept gives undefined, and any exception text it set is
    // ignored.
    if (!HostOf(ctx).CallNative(id, arguments, retval, exception))
        return Outcome::Nothing;
    // An exception takes precedence over a return value. The error object copies the message, so
    // the strings here can be destroyed before Finish throws it.
    if (!exception.empty()) {
        const std::string message = ToUtf8(exception);
        Bytes bytes{message.data(), message.size()};
        if (duk_safe_call(ctx, PushErrorStep, &bytes, 0, 1) != DUK_EXEC_SUCCESS) {
            duk_pop(ctx);
            return Outcome::Fail;
        }
        return Outcome::Throw;
    }
    if (!retval)
        return Outcome::Nothing;
    return PushValue(ctx, retval.get()) ? Outcome::Value : Outcome::Fail;
}

duk_ret_t NativeCall(duk_context* ctx) {
    return Finish(ctx, Guarded("a native function", [ctx] { return NativeCallBody(ctx); }));
}

// page.write(level, text)
duk_ret_t PageWrite(duk_context* ctx) {
    return Finish(ctx, Guarded("console", [ctx] {
                      // The positions match the list of names in kPageScript: debug, log, info,
                      // warn, error. So console.warn passes 3 and is reported as a warning, while
                      // log and info share one severity.
                      static const cef_log_severity_t kLevels[] = {LOGSEVERITY_DEBUG, LOGSEVERITY_INFO,
                                                                   LOGSEVERITY_INFO, LOGSEVERITY_WARNING,
                                                                   LOGSEVERITY_ERROR};
                      int level = duk_get_int(ctx, 0);
                      if (level < 0 || level > 4)
                          level = 1;
                      HostOf(ctx).Console(kLevels[level], TextOf(ctx, 1), L"", 0);
                      return Outcome::Nothing;
                  }));
}

// page.dialog(kind, text, defaultText): undefined, a boolean, or the prompt's text or null.
duk_ret_t PageDialog(duk_context* ctx) {
    return Finish(ctx, Guarded("a dialog", [ctx] {
                      const int kind = duk_get_int(ctx, 0);
                      // The numbers are those kPageScript passes: 0 for alert, 1 for confirm, 2
                      // for prompt. Anything else is treated as an alert.
                      const JSDialogType type = kind == 1   ? JSDIALOGTYPE_CONFIRM
                                                : kind == 2 ? JSDIALOGTYPE_PROMPT
                                                            : JSDIALOGTYPE_ALERT;
                      std::wstring input;
                      const bool ok = HostOf(ctx).Dialog(type, TextOf(ctx, 1), TextOf(ctx, 2), input);
                      if (type == JSDIALOGTYPE_ALERT)
                          return Outcome::Nothing;
                      if (type == JSDIALOGTYPE_CONFIRM) {
                          // Booleans and null need no memory from the page's heap, so unlike the
                          // prompt's text below they are pushed without a protected step.
                          duk_push_boolean(ctx, ok);
                          return Outcome::Value;
                      }
                      // A cancelled prompt gives null, which a script can tell from the empty
                      // string of an accepted empty answer.
                      if (!ok) {
                          duk_push_null(ctx);
                          return Outcome::Value;
                      }
                      return PushString(ctx, ToUtf8(input)) ? Outcome::Value : Outcome::Fail;
                  }));
}

duk_ret_t PageNavigate(duk_context* ctx) {
    return Finish(ctx, Guarded("a navigation", [ctx] {
                      // The host only queues the navigation, so the script runs on after this call
                      // and still sees the old address.
                      HostOf(ctx).Navigate(TextOf(ctx, 0));
                      return Outcome::Nothing;
                  }));
}

duk_ret_t PageReload(duk_context* ctx) {
    return Finish(ctx, Guarded("a reload", [ctx] {
                      HostOf(ctx).Reload();
                      return Outcome::Nothing;
                  }));
}

duk_ret_t PageLocation(duk_context* ctx) {
    return Finish(ctx, Guarded("location", [ctx] {
                      return PushString(ctx, ToUtf8(HostOf(ctx).Location())) ? Outcome::Value : Outcome::Fail;
                  }));
}

duk_ret_t PageOpen(duk_context* ctx) {
    return Finish(ctx, Guarded("window.open", [ctx] {
                      HostOf(ctx).OpenWindow(TextOf(ctx, 0), TextOf(ctx, 1));
                      return Outcome::Nothing;
                  }));
}

// page.native(id): the native function of that id.
duk_ret_t PageNative(duk_context* ctx) {
    const int id = duk_get_int(ctx, 0);
    // Duktape keeps a function's magic as a signed 16-bit number, so 32767 is the largest id that
    // survives. Others give undefined.
    if (id < 0 || id > 0x7FFF)
        return 0;
    duk_push_c_function(ctx, NativeCall, DUK_VARARGS);
    duk_set_magic(ctx, -1, id);
    return 1;
}

// The page's globals, built over the natives above (which only this code sees).
constexpr char kPageScript[] = R"JS((function (g, page) {
  function text(args) {
    var parts = [];
    for (var i = 0; i < args.length; i++) {
      var a = args[i];
      if (typeof a === 'object' && a !== null) {
        try { parts.push(JSON.stringify(a)); } catch (e) { parts.push(String(a)); }
      } else {
        parts.push(String(a));
      }
    }
    return parts.join(' ');
  }
  function hidden(o, k, v) {
    Object.defineProperty(o, k, { value: v, writable: true, enumerable: false, configurable: true });
  }
  function str(v, d) { return v === undefined ? d : String(v); }
  var console = {};
  ['debug', 'log', 'info', 'warn', 'error'].forEach(function (name, level) {
    console[name] = function () { page.write(level, text(arguments)); };
  });
  hidden(g, 'console', console);
  hidden(g, 'alert', function (m) { page.dialog(0, str(m, ''), ''); });
  hidden(g, 'confirm', function (m) { return page.dialog(1, str(m, ''), '') === true; });
  hidden(g, 'prompt', function (m, d) { return page.dialog(2, str(m, ''), str(d, '')); });
  hidden(g, 'open', function (u, n) { page.open(str(u, ''), str(n, '')); return null; });
  var location = {};
  Object.defineProperty(location, 'href', {
    get: function () { return page.location(); },
    set: function (u) { page.navigate(String(u)); },
    enumerable: true
  });
  location.assign = function (u) { page.navigate(String(u)); };
  location.replace = location.assign;
  location.reload = function () { page.reload(); };
  location.toString = function () { return page.location(); };
  Object.defineProperty(g, 'location', {
    get: function () { return location; },
    set: function (u) { page.navigate(String(u)); },
    enumerable: false, configurable: false
  });
  var document = { title: page.title, location: location };
  Object.defineProperty(document, 'URL', { get: function () { return page.location(); }, enumerable: true });
  hidden(g, 'document', document);
  hidden(g, 'navigator', { userAgent: page.userAgent, language: page.language });
  hidden(g, 'window', g);
  hidden(g, 'self', g);
  Object.defineProperty(g, '__cef_native__', { value: page.native, writable: false, enumerable: false,
                                              configurable: false });
})(this, __cefPage); delete this.__cefPage;)JS";

// Kept before any page script runs, so that a page's own Date or toString cannot change
// which values cross as dates.
constexpr char kDateHelpers[] = R"JS((function (toString, getTime) {
  return function (v) { return toString.call(v) === '[object Date]' ? getTime.call(v) : undefined; };
})(Object.prototype.toString, Date.prototype.getTime))JS";

// Borrowed C strings from the PageSetup, needed only while InstallPageStep copies them into the
// heap.
struct PageStrings {
    const char* title;
    const char* userAgent;
    const char* language;
};

// The order matters. The natives go into a temporary global, __cefPage; the date helpers are saved
// next, while Date is still the built-in one; then kPageScript builds the page's globals and
// deletes the temporary. Page scripts keep reaching the natives only through the functions it
// made, apart from the one it publishes as __cef_native__.
duk_ret_t InstallPageStep(duk_context* ctx, void* udata) {
    const PageStrings* strings = static_cast<const PageStrings*>(udata);
    duk_push_global_object(ctx);
    duk_push_object(ctx);
    const struct {
        const char* name;
        duk_c_function function;
        duk_idx_t arguments;
    } natives[] = {{"write", PageWrite, 2},   {"dialog", PageDialog, 3},     {"navigate", PageNavigate, 1},
                   {"reload", PageReload, 0}, {"location", PageLocation, 0}, {"open", PageOpen, 2},
                   {"native", PageNative, 1}};
    for (const auto& native : natives) {
        // With a fixed argument count Duktape fills missing arguments with undefined and drops
        // extra ones, so the natives can read their positions without checking the count.
        duk_push_c_function(ctx, native.function, native.arguments);
        duk_put_prop_string(ctx, -2, native.name);
    }
    duk_push_string(ctx, strings->title);
    duk_put_prop_string(ctx, -2, "title");
    duk_push_string(ctx, strings->userAgent);
    duk_put_prop_string(ctx, -2, "userAgent");
    duk_push_string(ctx, strings->language);
    duk_put_prop_string(ctx, -2, "language");
    duk_put_prop_string(ctx, -2, "__cefPage");
    duk_pop(ctx);
    // The stash is reachable from C but not from scripts, so a page cannot replace what is kept in
    // it.
    duk_push_global_stash(ctx);
    duk_get_global_string(ctx, "Date");
    duk_put_prop_string(ctx, -2, "Date");
    duk_push_string(ctx, "page");
    // Takes the file name from the stack. The size leaves out the array's closing zero byte, which
    // is not part of the script.
    duk_compile_lstring_filename(ctx, DUK_COMPILE_EVAL, kDateHelpers, sizeof kDateHelpers - 1);
    // Code compiled as eval returns the value of its last expression, here the helper function,
    // which the next call stores.
    duk_call(ctx, 0);
    duk_put_prop_string(ctx, -2, "dateTime");
    duk_pop(ctx);
    duk_push_string(ctx, "page");
    duk_compile_lstring_filename(ctx, DUK_COMPILE_EVAL, kPageScript, sizeof kPageScript - 1);
    duk_call(ctx, 0);
    duk_pop(ctx);
    return 0;
}

struct Program {
    const char* source;
    size_t size;
    const char* name;
};

duk_ret_t RunStep(duk_context* ctx, void* udata) {
    const Program* program = static_cast<const Program*>(udata);
    duk_push_string(ctx, program->name);
    // A syntax error is raised here and a runtime error by the call below; both end in the
    // duk_safe_call of ScriptEngine::Run, which treats them alike.
    duk_compile_lstring_filename(ctx, DUK_COMPILE_EVAL, program->source, program->size);
    duk_call(ctx, 0);
    return 1;
}

}  // namespace

ScriptEngine::ScriptEngine(PageHost& host, const PageSetup& setup) : host_(host) {
    // Made first, since duk_create_heap already allocates through it.
    auto* heap = new Heap{this};
    context_ = duk_create_heap(Allocate, Reallocate, Free, heap, Fatal);
    if (!context_) {
        delete heap;
        Log(LOGSEVERITY_ERROR, "a page's script engine could not be made");
        return;
    }
    PageStrings strings{setup.title.c_str(), setup.userAgent.c_str(), setup.language.c_str()};
    // On failure ok_ stays false and Run refuses to work, but context_ stays set so that the
    // destructor still destroys the heap.
    if (duk_safe_call(context_, InstallPageStep, &strings, 0, 1) != DUK_EXEC_SUCCESS) {
        Log(LOGSEVERITY_ERROR, "a page's objects could not be installed: " + ToUtf8(TextOf(context_, -1)));
        duk_pop(context_);
        return;
    }
    duk_pop(context_);
    ok_ = true;
}

ScriptEngine::~ScriptEngine() {
    if (!context_)
        return;
    // Fetched while the context still exists, and deleted only after duk_destroy_heap, which
    // returns every block through Free and so still updates the count.
    Heap* heap = &HeapOf(context_);
    duk_destroy_heap(context_);
    delete heap;
}

ScriptEngine::Result ScriptEngine::Run(const std::string& code, const std::string& source, int startLine,
                                       bool wantValue) {
    Result result;
    if (!ok_) {
        result.error = L"Error: the page has no script engine";
        return result;
    }
    // Leading line breaks put the code's lines where they stand in the document.
    std::string text;
    if (startLine > 1)
        text.assign(static_cast<size_t>(std::min(startLine, 1 << 20) - 1), '\n');
    text += code;
    Program program{text.data(), text.size(), source.c_str()};
    // The stack height is restored at the end, so neither results nor errors pile up over the
    // page's life.
    const duk_idx_t top = duk_get_top(context_);
    if (duk_safe_call(context_, RunStep, &program, 0, 1) == DUK_EXEC_SUCCESS) {
        result.ok = true;
        if (wantValue)
            result.value = ReadValue(context_, -1);
    } else {
        // Works for any thrown value, since a script may throw a plain string or number too.
        result.error = TextOf(context_, -1);
        LineOut line{0};
        // LineStep consumes its argument and leaves nothing. If reading the line fails,
        // result.line keeps its default and the error text is still reported.
        duk_dup(context_, -1);
        if (duk_safe_call(context_, LineStep, &line, 1, 0) == DUK_EXEC_SUCCESS)
            result.line = line.line;
    }
    duk_set_top(context_, top);
    return result;
}

std::string ScriptEngine::TranslateExtension(const std::string& code,
                                             const std::function<int(const std::string&)>& idFor) {
    // "native function Name(a, b);": the parameter names only document the call.
    static const std::regex kDeclaration(
        R"(native\s+function\s+([A-Za-z_$][A-Za-z0-9_$]*)\s*\(\s*(?:[A-Za-z_$][A-Za-z0-9_$]*\s*(?:,\s*[A-Za-z_$][A-Za-z0-9_$]*\s*)*)?\)\s*;?)");
    std::string out;
    auto begin = std::sregex_iterator(code.begin(), code.end(), kDeclaration);
    // The end of the last declaration handled; the text from here to the next match is copied
    // unchanged.
    size_t last = 0;
    for (auto it = begin; it != std::sregex_iterator(); ++it) {
        const std::smatch& match = *it;
        out.append(code, last, static_cast<size_t>(match.position()) - last);
        // With id 3, "native function Add(a, b);" becomes "var Add = __cef_native__(3);". A
        // negative id leaves the declaration as it was written.
        const int id = idFor(match[1].str());
        if (id >= 0)
            out += "var " + match[1].str() + " = __cef_native__(" + std::to_string(id) + ");";
        else
            out += match.str();
        last = static_cast<size_t>(match.position() + match.length());
    }
    // Copies what follows the last declaration, or the whole code when there was none.
    out.append(code, last, std::string::npos);
    return out;
}

}  // namespace cef::detail

#pragma once
// Types shared by every interface of the meeting engine: error codes, the engine's read-only
// list, and the handle types of the win32 stand-in. Every engine operation returns an SDKError
// (0 = success) unless its comment says otherwise; every object getter may give null.

#include <cstdint>

#include "win32/Types.h"

namespace HLVSDK {

// Error codes returned at once by the engine's operations. 7 is left unused on purpose: the
// client's wrappers use it for "no user-interface controller".
enum SDKError : int {
    SDKERR_OK = 0,
    SDKERR_NOT_SUPPORTED = 1,      // the engine offers no such feature here
    SDKERR_WRONG_STATE = 2,        // not valid now (e.g. no meeting runs, already logged in)
    SDKERR_INVALID_ARGUMENT = 3,   // a null pointer or an unknown user id
    SDKERR_NOT_INITIALISED = 4,    // InitSDK has not run (or CleanUPSDK has)
    SDKERR_NOT_AUTHENTICATED = 5,  // the application has not authenticated yet
    SDKERR_NO_PERMISSION = 6,      // this user may not do it (e.g. only the host may)
    SDKERR_SERVICE_FAILED = 8,     // the engine failed internally
    SDKERR_UNKNOWN = 9,
};

// A list the engine owns and fills; valid until the engine next changes what it lists.
template <class T>
class IList {
public:
    virtual int GetCount() = 0;
    virtual T GetItem(int index) = 0;
    virtual ~IList() = default;
};

}  // namespace HLVSDK

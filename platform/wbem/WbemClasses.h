#pragma once
// The classes CoCreateInstance can make (the WMI locator).

#include "wbem/Com.h"

namespace wbem {

// A new object with one reference, or null for an unknown class.
IUnknown* CreateClass(REFCLSID clsid);

}  // namespace wbem

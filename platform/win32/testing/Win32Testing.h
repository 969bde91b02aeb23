#pragma once
// Every test control of the win32 stand-in in one include. Production code never includes it.

#include "win32/testing/Activation.h"
#include "win32/testing/Carets.h"
#include "win32/testing/ManualClock.h"
#include "win32/testing/MessageBoxes.h"
#include "win32/testing/ProcessRecords.h"
#include "win32/testing/Pump.h"
#include "win32/testing/ScreenSetup.h"

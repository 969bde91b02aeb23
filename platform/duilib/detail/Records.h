#pragma once
// Records the library allocates and hands to a window, which frees them with
// CPaintManagerUI::DeletePtr (a menu's command record): each is registered with the
// function that deletes it. Internal to the library; thread-safe.

namespace DuiLib::detail {

void RegisterRecord(void* record, void (*deleter)(void*));
// Deletes a registered record; false (nothing freed) for any other pointer.
bool DeleteRecord(void* record);

}  // namespace DuiLib::detail

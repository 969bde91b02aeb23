#pragma once
// The meeting engine remembers the accounts that logged in on this machine in its own SQLite
// file, "hlvSDK/data/hlvus.db" in the roaming application-data folder. The client empties that
// list once per start, before the engine is initialised, so that no earlier user's account is
// offered. Main thread, before any other user of the engine's file exists.

// Deletes every row of the engine's account table; the other tables stay. Does nothing when
// the engine has no folder here. Reports nothing.
void ClearSdkCachedAccounts();

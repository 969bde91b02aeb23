/*
 * Maps opaque handle values to shared objects, with one mutex around each table access. Register
 * issues a value, Lookup borrows the object and Unregister takes it out, so later calls with that
 * handle find nothing.
 */
#include <map>

#include "wininet/InternetObjects.h"

namespace wininet {

namespace {

struct HandleTable {
    std::mutex mutex;
    std::map<uintptr_t, std::shared_ptr<InternetObject>> objects;
    uintptr_t next = 0x1000;
};

// Built when the library loads, so that it is destroyed only after the function-local
// statics that close their handles at unload.
HandleTable g_table;

HandleTable& Table() {
    return g_table;
}

}  // namespace

HINTERNET Register(const std::shared_ptr<InternetObject>& object) {
    HandleTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    uintptr_t value = table.next;
    // Values only grow: 0x1000, then 0x1004 and so on, so the first is already non-null.
    table.next += 4;
    auto handle = reinterpret_cast<HINTERNET>(value);
    // Set before the object enters the table, so a thread that looks it up finds its handle in
    // place.
    object->set_handle(handle);
    table.objects.emplace(value, object);
    return handle;
}

std::shared_ptr<InternetObject> Lookup(HINTERNET handle) {
    HandleTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto found = table.objects.find(reinterpret_cast<uintptr_t>(handle));
    // The copy is made under the lock and keeps the object alive if another thread unregisters it
    // meanwhile.
    return found == table.objects.end() ? nullptr : found->second;
}

std::shared_ptr<InternetObject> Unregister(HINTERNET handle) {
    HandleTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto found = table.objects.find(reinterpret_cast<uintptr_t>(handle));
    if (found == table.objects.end())
        return nullptr;
    // Moved out so that the last reference is not dropped under the table's mutex. Of two racing
    // closes, one gets the object and the other null.
    std::shared_ptr<InternetObject> object = std::move(found->second);
    table.objects.erase(found);
    return object;
}

}  // namespace wininet

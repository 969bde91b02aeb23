/*
 * Finds ntdll's MD5 functions at run time and publishes them in atomics, from which Md5Hex
 * computes digests as hex text without a lock.
 */
#include "telemetry/Md5.h"

#include <atomic>

#include "winbase/NtMd5.h"
#include "winbase/WinBase.h"

namespace quelt {

namespace {

std::atomic<MD5InitFunction> g_init{nullptr};
std::atomic<MD5UpdateFunction> g_update{nullptr};
std::atomic<MD5FinalFunction> g_final{nullptr};

}  // namespace

bool Md5LibInit() {
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    if (!ntdll)
        return false;
    auto init = reinterpret_cast<MD5InitFunction>(GetProcAddress(ntdll, "MD5Init"));
    auto update = reinterpret_cast<MD5UpdateFunction>(GetProcAddress(ntdll, "MD5Update"));
    auto final = reinterpret_cast<MD5FinalFunction>(GetProcAddress(ntdll, "MD5Final"));
    // Nothing is published unless the three are there, so a partial set is never used.
    if (!init || !update || !final)
        return false;
    g_update.store(update, std::memory_order_release);
    g_final.store(final, std::memory_order_release);
    // Stored last: a thread that reads it non-null with acquire also sees the two pointers stored
    // before.
    g_init.store(init, std::memory_order_release);
    return true;
}

std::string Md5Hex(std::string_view bytes) {
    MD5InitFunction init = g_init.load(std::memory_order_acquire);
    if (!init)
        return std::string();
    MD5_CTX context;
    init(&context);
    g_update.load(std::memory_order_acquire)(&context, reinterpret_cast<const unsigned char*>(bytes.data()),
                                             static_cast<unsigned int>(bytes.size()));
    g_final.load(std::memory_order_acquire)(&context);
    static const char kHex[] = "0123456789abcdef";
    std::string hex(32, '0');
    for (int k = 0; k < 16; ++k) {
        // High half first: the byte 0xd4 gives 'd' and '4', so 16 bytes fill the 32 digits.
        hex[2 * k] = kHex[context.digest[k] >> 4];
        hex[2 * k + 1] = kHex[context.digest[k] & 15];
    }
    return hex;
}

}  // namespace quelt

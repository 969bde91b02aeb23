#pragma once
// Reference counting of the browser library: every object the library hands out or takes is
// counted, and deletes itself when the last reference goes. Counts are atomic, so references
// may be taken and dropped on any thread. A class counts itself with IMPLEMENT_REFCOUNTING
// in its final class; CefRefPtr holds one reference.

#include <atomic>
#include <cstddef>
#include <utility>

class CefBaseRefCounted {
public:
    virtual void AddRef() const = 0;
    // True when this call dropped the last reference (the object is gone).
    virtual bool Release() const = 0;
    virtual bool HasOneRef() const = 0;
    virtual bool HasAtLeastOneRef() const = 0;

protected:
    virtual ~CefBaseRefCounted() = default;
};

// The count behind IMPLEMENT_REFCOUNTING.
class CefRefCount {
public:
    void AddRef() const { count_.fetch_add(1, std::memory_order_relaxed); }
    bool Release() const { return count_.fetch_sub(1, std::memory_order_acq_rel) == 1; }
    bool HasOneRef() const { return count_.load(std::memory_order_acquire) == 1; }
    bool HasAtLeastOneRef() const { return count_.load(std::memory_order_acquire) >= 1; }

private:
    mutable std::atomic<int> count_{0};
};

#define IMPLEMENT_REFCOUNTING(ClassName)                \
public:                                                 \
    void AddRef() const override {                      \
        ref_count_.AddRef();                            \
    }                                                   \
    bool Release() const override {                     \
        if (ref_count_.Release()) {                     \
            delete static_cast<const ClassName*>(this); \
            return true;                                \
        }                                               \
        return false;                                   \
    }                                                   \
    bool HasOneRef() const override {                   \
        return ref_count_.HasOneRef();                  \
    }                                                   \
    bool HasAtLeastOneRef() const override {            \
        return ref_count_.HasAtLeastOneRef();           \
    }                                                   \
                                                        \
private:                                                \
    CefRefCount ref_count_

// One counted reference to a T (null allowed).
template <typename T>
class CefRefPtr {
public:
    CefRefPtr() = default;
    CefRefPtr(std::nullptr_t) {}
    CefRefPtr(T* object) : object_(object) {
        if (object_)
            object_->AddRef();
    }
    CefRefPtr(const CefRefPtr& other) : CefRefPtr(other.object_) {}
    CefRefPtr(CefRefPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    template <typename U>
    CefRefPtr(const CefRefPtr<U>& other) : CefRefPtr(other.get()) {}
    ~CefRefPtr() {
        if (object_)
            object_->Release();
    }

    CefRefPtr& operator=(CefRefPtr other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }

    friend bool operator==(const CefRefPtr& a, const CefRefPtr& b) { return a.object_ == b.object_; }
    friend bool operator!=(const CefRefPtr& a, const CefRefPtr& b) { return a.object_ != b.object_; }
    friend bool operator==(const CefRefPtr& a, std::nullptr_t) { return a.object_ == nullptr; }
    friend bool operator!=(const CefRefPtr& a, std::nullptr_t) { return a.object_ != nullptr; }

private:
    T* object_ = nullptr;
};

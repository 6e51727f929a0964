#pragma once
#include <mutex>

// The plumbing of the program-wide objects (settings, catalogue, signaller, statistics, site
// model): made on first use and destroyed on request, as tests do between cases. An object is never
// freed at exit, so a thread still running then finds it whole.
//
// Callers reach the object where they use it and keep no pointer to it: after a destroyInstance
// the next getInstance makes a new one.
template <class T> class Singleton {
public:
    static T *getInstance()
    {
        std::lock_guard<std::mutex> lock(instanceLock());
        if (slot() == nullptr)
            slot() = new T();
        return slot();
    }

    // The object is deleted outside the lock, so its destructor may reach other singletons.
    static void destroyInstance()
    {
        T *old = nullptr;
        {
            std::lock_guard<std::mutex> lock(instanceLock());
            old = slot();
            slot() = nullptr;
        }
        delete old;
    }

protected:
    Singleton() = default;
    ~Singleton() = default;

private:
    static std::mutex &instanceLock()
    {
        static std::mutex lock;
        return lock;
    }
    static T *&slot()
    {
        static T *instance = nullptr;
        return instance;
    }
};

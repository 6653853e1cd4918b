// One call at a time on an object, whichever thread makes it: its lock
// held for the call, waited for without the GIL.
#pragma once

#include "module.h"

class held {
public:
    template <typename Object> explicit held(Object* o) : lock_(o->lock)
    {
        if (!PyThread_acquire_lock(lock_, NOWAIT_LOCK)) {
            Py_BEGIN_ALLOW_THREADS
            PyThread_acquire_lock(lock_, WAIT_LOCK);
            Py_END_ALLOW_THREADS
        }
    }
    ~held() { PyThread_release_lock(lock_); }
    held(const held&) = delete;
    held& operator=(const held&) = delete;

private:
    PyThread_type_lock lock_;
};

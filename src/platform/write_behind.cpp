// Writing behind: one helper thread per WriteBehind, which takes one write
// at a time. The caller and the helper share a few fields under one lock; the
// bytes themselves are not copied, the caller leaves them alone until
// finish_write. The helper writes through write_file, so a test build's seam
// sees its writes like any other.
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/platform.h"
#include "platform/write_helper.h"

namespace platform {

struct WriteHelper {
    std::mutex lock;
    std::condition_variable changed;  // a write handed over or made, or stopping
    std::thread thread;
    // Set by the caller while pending is false; the helper's from then on.
    FileHandle file = no_file;
    const void* data = nullptr;
    std::size_t size = 0;
    bool pending = false;   // handed over and not made yet
    bool written = true;    // the last write made wrote all its bytes
    bool stopping = false;  // the helper ends once nothing is pending
};

namespace {

void helper_main(WriteHelper* helper) {
    std::unique_lock<std::mutex> hold(helper->lock);
    for (;;) {
        helper->changed.wait(hold, [helper] { return helper->pending || helper->stopping; });
        if (!helper->pending) return;
        hold.unlock();
        const bool written = write_file(helper->file, helper->data, helper->size);
        hold.lock();
        helper->written = written;
        helper->pending = false;
        helper->changed.notify_all();
    }
}

}  // namespace

// std::thread reports a thread it cannot start by an exception, the one this
// program catches: the writes are then made at once.
WriteHelper* start_write_helper() {
    WriteHelper* helper = new WriteHelper;
    try {
        helper->thread = std::thread(helper_main, helper);
    } catch (const std::system_error&) {
        delete helper;
        return nullptr;
    }
    return helper;
}

void start_write_behind(WriteBehind& writer) {
    if (writer.started) return;
    writer.started = true;
    writer.helper = backend_write_helper();
}

void begin_write(WriteBehind& writer, FileHandle file, const void* data, std::size_t size) {
    writer.in_flight = true;
    WriteHelper* const helper = writer.helper;
    if (helper == nullptr) {
        writer.written = write_file(file, data, size);
        return;
    }
    {
        std::lock_guard<std::mutex> hold(helper->lock);
        helper->file = file;
        helper->data = data;
        helper->size = size;
        helper->pending = true;
    }
    helper->changed.notify_all();
}

bool finish_write(WriteBehind& writer) {
    if (!writer.in_flight) return true;
    writer.in_flight = false;
    WriteHelper* const helper = writer.helper;
    if (helper == nullptr) return writer.written;
    std::unique_lock<std::mutex> hold(helper->lock);
    helper->changed.wait(hold, [helper] { return !helper->pending; });
    return helper->written;
}

void stop_write_behind(WriteBehind& writer) {
    WriteHelper* const helper = writer.helper;
    if (helper == nullptr) return;
    // A write still in flight is waited for; its outcome stays with the
    // caller, who asks finish_write for it.
    const bool in_flight = writer.in_flight;
    writer.written = finish_write(writer);
    writer.in_flight = in_flight;
    {
        std::lock_guard<std::mutex> hold(helper->lock);
        helper->stopping = true;
    }
    helper->changed.notify_all();
    helper->thread.join();
    delete helper;
    writer.helper = nullptr;
}

}  // namespace platform

/*
 * Fills a ring of slots from worker threads while a caller takes the texts in order. A worker
 * claims the next index under the mutex, makes its text unlocked and puts it back; take moves the
 * window on and waits for its slot. Both sides wait on one condition variable, hence notify_all.
 */
#include "trail/report/texts_ahead.h"

#include <algorithm>
#include <system_error>

namespace trail {

TextsAhead::TextsAhead(size_t count, size_t window, unsigned threads, Make make)
    : count_(count), window_(std::max<size_t>(window, 1)), make_(std::move(make)), slots_(window_)
{
    for (unsigned i = 0; i < threads; ++i) {
        try {
            threads_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            break;
        }
    }
}

TextsAhead::~TextsAhead()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

const std::string& TextsAhead::take(size_t index)
{
    Slot& slot = slots_[index % window_];
    if (threads_.empty()) {
        slot.text.clear();
        make_(index, slot.text);
        return slot.text;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    // The one taken before gives its slot to the text `window` after it.
    taken_ = std::max(taken_, index);
    changed_.notify_all();
    changed_.wait(lock, [&] { return slot.made == index + 1 || failure_; });
    if (failure_)
        std::rethrow_exception(failure_);
    return slot.text;
}

void TextsAhead::work()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // With a window of 3, take(4) allows indexes up to 6: texts 5 and 6 use slots 2 and 0,
        // while 7, which would overwrite slot 1 still in the caller's use, waits for take(5).
        changed_.wait(lock, [&] {
            return stopped_ || failure_ || next_ == count_ || next_ < taken_ + window_;
        });
        if (stopped_ || failure_ || next_ == count_)
            return;
        const size_t index = next_++;
        Slot& slot = slots_[index % window_];
        // The slot's memory, used again.
        std::string text = std::move(slot.text);
        lock.unlock();
        std::exception_ptr failure;
        try {
            text.clear();
            make_(index, text);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        if (failure && !failure_)
            failure_ = failure;
        slot.text = std::move(text);
        // Set for a failed text too; take still throws, because failure_ was stored under this
        // same lock and is checked before the text is returned.
        slot.made = index + 1;
        changed_.notify_all();
    }
}

}  // namespace trail

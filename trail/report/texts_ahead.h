// Texts made ahead on threads of their own, taken in order: the report's
// sections are written so, a few at once, while the ones before them go
// out.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace trail {

// make(i, text) writes the i-th of `count` texts on up to `threads` threads,
// at most `window` ahead of the one taken last; take(i) waits for the i-th
// (i = 0, 1, 2 ...). A text that fails is thrown by take, and the rest are
// given up. Where no thread can be had, take makes each text itself.
class TextsAhead {
public:
    using Make = std::function<void(size_t index, std::string& text)>;

    TextsAhead(size_t count, size_t window, unsigned threads, Make make);
    // Stops the threads, each after the text it is making, and waits for them.
    ~TextsAhead();
    TextsAhead(const TextsAhead&) = delete;
    TextsAhead& operator=(const TextsAhead&) = delete;

    // The i-th text, for the caller to use until the next take.
    const std::string& take(size_t index);

private:
    struct Slot {
        size_t made = 0;   // the index + 1 of the text in it
        std::string text;
    };
    void work();

    const size_t count_;
    const size_t window_;
    const Make make_;
    std::vector<Slot> slots_;
    std::mutex mutex_;
    std::condition_variable changed_;
    size_t next_ = 0;    // the next text a thread makes
    size_t taken_ = 0;   // the last one taken: those before it are done with
    bool stopped_ = false;
    std::exception_ptr failure_;
    std::vector<std::thread> threads_;   // last: they start once everything above is made
};

}  // namespace trail

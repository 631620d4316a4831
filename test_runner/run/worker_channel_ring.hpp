#pragma once

// The worker -> host direction of a worker's channel where the two share memory: one writer
// (the worker's Sender, one thread at a time) copies each frame into a ring of bytes and
// publishes its end; one reader (the host) takes the bytes from the ring in the order written.
// Neither makes a system call while the other is awake. A host that finds nothing says it is
// going to sleep (a flag in the ring) before it waits on the worker's pipe; the writer that
// next publishes takes the flag back and writes one byte to that pipe. A writer that finds the
// ring full waits on a word in the ring for the reader to make room. The pipe's end, the
// worker's death, is the stream's end once the ring is drained.

#include "test_runner/platform/platform.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace test_runner::channel {

// The ring's header, at the start of its memory (zero-filled when mapped: an empty ring). Each
// side's words on a cache line of their own.
struct RingHeader {
    alignas(64) std::uint64_t written;       // end of the published bytes, the writer's
    alignas(64) std::uint64_t read;          // end of the bytes taken, the reader's
    alignas(64) std::uint32_t reader_sleeps; // 1: the reader is going to wait on the pipe
    alignas(64) std::uint32_t writer_waits;  // 1: the writer waits for room (a shared word)
};

// The writing side, in the worker.
class RingWriter {
public:
    RingWriter(std::span<std::byte> memory, platform::Handle wake);
    // Starts a frame where the published bytes end: what a writer cut short left unpublished
    // is dropped.
    void begin();
    // Copies the bytes in, publishing what is there and waiting when the ring is full: a frame
    // larger than the ring goes in parts. False when the reader has gone.
    bool put(std::string_view bytes);
    // Publishes what was put since the last publish; wakes the reader if it sleeps. False when
    // the reader has gone.
    bool publish();

private:
    bool wait_for_room();
    RingHeader* header_;
    char* bytes_;
    std::uint64_t capacity_;
    std::uint64_t at_ = 0; // end of what was put
    platform::Handle wake_;
};

// The reading side, in the host.
class RingReader {
public:
    RingReader(std::span<std::byte> memory, platform::Handle wake);
    // Bytes published and not yet taken.
    std::uint64_t available() const;
    // Copies at most size published bytes out; how many.
    std::size_t take(char* into, std::size_t size);
    // Tells the writer how far the reader has read; wakes it when it waits and room is there.
    void release();
    // Says the reader is going to sleep. False when bytes came meanwhile: the reader goes on
    // without waiting (and the flag is taken back).
    bool prepare_to_sleep();
    // Takes the flag back after a wait that another ring's writer ended.
    void awake();
    // After the pipe became readable: reads what the writer put there, without waiting. False
    // at its end (the worker has died).
    bool drain_wake();
    // Waits on the pipe until bytes are published or the pipe ends; false at its end.
    bool wait();

private:
    RingHeader* header_;
    const char* bytes_;
    std::uint64_t capacity_;
    std::uint64_t at_ = 0;       // end of what was taken
    std::uint64_t released_ = 0; // what the writer was told
    platform::Handle wake_;
};

} // namespace test_runner::channel

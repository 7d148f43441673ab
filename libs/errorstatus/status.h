#pragma once
// The one result type with which the framework and its plug-ins report how an
// operation ended. All copies of a status share one reference-counted record,
// so a status can travel through many layers without copying its texts.

#include <exception>

namespace QKor {
namespace Error {

struct StatusRecord {
    int kind = 9;
    char* module = nullptr;
    int code = 0;
    char* title = nullptr;
    char* text = nullptr;
    char* extraText = nullptr;
    char* fullText = nullptr;
    int refCount = 1;
};

class Status : public virtual std::exception {
public:
    // Kinds: 0-3 error, 4 warning, 5-7 information, 8 success, 9 no record.
    Status() = default;
    Status(int kind, const char* module, int code, const char* title, const char* text);
    Status(const Status& other);
    Status& operator=(const Status& other);
    ~Status() override;

    int kind() const;
    bool isError() const;
    const char* module() const;
    const char* title() const;
    const char* text() const;
    int code() const;
    // Rebuilt on every call; valid until the next call on any status sharing the record.
    const char* fullText() const;

    bool hasRecord() const { return m_record != nullptr; }

private:
    void release();
    StatusRecord* m_record = nullptr;
};

namespace detail {
// Allocation seam for the full text, so that tests can simulate exhaustion.
using TextAllocator = void* (*)(unsigned long bytes);
TextAllocator setTextAllocator(TextAllocator allocator);
} // namespace detail

} // namespace Error
} // namespace QKor

#include <recordfile/fuzz/fuzz_read.h>

#include <testsupport/fuzz_support.h>
#include <recordfile/korfile_stream.h>

#include <string>

namespace {

// Far more records than any input of the fuzzer's size limit holds; only a
// guard against a decoder that stops advancing.
constexpr int kMaxRecords = 100000;

} // namespace

void korFileFuzzRead(const char* header, const uint8_t* data, size_t size)
{
    ZpQuietOutput quiet;
    const std::string bytes = std::string(header) + std::string(reinterpret_cast<const char*>(data), size);
    KorFileIstream stream(nullptr);
    stream.createReader(new KorFileInputBuffer(bytes.data(), int64_t(bytes.size())));
    KorFileInput* in = stream.reader();
    for (int records = 0; in->nextRecord() && records < kMaxRecords; ++records) {
        for (KorFileItem* item; (item = in->nextItem()) != KorFileItem_none();) {
            item->asString();
            item->asInt64();
            item->asUInt64();
            item->asDouble();
            item->asRational();
        }
        in->recordComment();
    }
    in->checksumStatus();
}

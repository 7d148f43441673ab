#include "fuzz_read.h"

#include <korfile_stream.h>

#include <string>

void korFileFuzzRead(const char* header, const uint8_t* data, size_t size)
{
    const std::string bytes = std::string(header) + std::string(reinterpret_cast<const char*>(data), size);
    KorFileIstream stream(nullptr);
    stream.createReader(new KorFileInputBuffer(bytes.data(), int64_t(bytes.size())));
    KorFileInput* in = stream.reader();
    for (int records = 0; in->nextRecord() && records < 100000; ++records) {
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

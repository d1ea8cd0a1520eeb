// Text-stream hooks of the console host, on standard C files.
#include "file_text_stream.h"

#include "stream_bytes.h"

#include <zor2/exceptions.h>
#include <zor2/text.h>
#include <zor2/text_streams.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace {

// Backs the engine's text streams with C files. The open hooks create a stream object that owns
// its file, and Destroy closes the file and deletes the object, so the stream must not be used
// afterwards. Input is decoded whole and handed out in pieces, while output is encoded and flushed
// write by write. Both keep the file's name for their error messages.
std::string FileName(const tZORStringRef& name) {
    return ZOREncodeUtf8(std::u16string_view(name.Text(), static_cast<size_t>(name.Length())));
}

class tZORFileTextInput final : public iZORTextInput {
public:
    tZORFileTextInput(std::FILE* file, const tZORStringRef& name) : File_(file), Name_(name) {}

    // The whole file is decoded on the first read; later reads continue from there.
    void Read(tZORStringRef& destination, uint32_t size) override {
        if (!Decoded_) Decode();
        // Counted in UTF-16 units, not bytes. With 10 units and the position at 8, a size of 5
        // takes the last 2, and the next read gives an empty string. A size of 0 takes all that is
        // left.
        size_t take = Text_.size() - Position_;
        if (size != 0 && size < take) take = size;
        destination = tZORStringRef(Text_.data() + Position_, static_cast<int32_t>(take));
        Position_ += take;
    }

    void Destroy() override {
        std::fclose(File_);
        delete this;
    }

private:
    void Decode() {
        std::string bytes;
        if (!ZORReadAllBytes(File_, bytes)) ZORThrowError(ZORFileReadError, {Name_});
        Text_ = ZORDecodeUtf8Lenient(ZORSkipByteOrderMark(bytes));
        // Set only after decoding succeeded, so a read that throws does not leave the stream
        // looking like an empty file.
        Decoded_ = true;
    }

    std::FILE* File_;
    tZORStringRef Name_;
    std::u16string Text_;
    size_t Position_ = 0;
    bool Decoded_ = false;
};

// Each Write reaches the file before it returns, so a failure is reported by that Write.
class tZORFileTextOutput final : public iZORTextOutput {
public:
    tZORFileTextOutput(std::FILE* file, const tZORStringRef& name) : File_(file), Name_(name) {}

    void Write(const tZORStringRef& text) override {
        std::string bytes =
            ZOREncodeUtf8(std::u16string_view(text.Text(), static_cast<size_t>(text.Length())));
        // fwrite may only fill the C library's buffer, so a full disk can first show up in fflush.
        // Both results are therefore tested.
        if (std::fwrite(bytes.data(), 1, bytes.size(), File_) != bytes.size() ||
            std::fflush(File_) != 0) {
            ZORThrowError(ZORFileWriteError, {Name_});
        }
    }

    void Destroy() override {
        std::fclose(File_);
        delete this;
    }

private:
    std::FILE* File_;
    tZORStringRef Name_;
};

iZORTextInput* OpenInput(const tZORStringRef& name, const tZORStringRef&) {
    // Binary mode hands over the bytes as stored, without line-end conversion on platforms that do
    // it.
    std::FILE* file = std::fopen(FileName(name).c_str(), "rb");
    // A null stream tells the caller that the file could not be opened; no error is raised here.
    return file ? new tZORFileTextInput(file, name) : nullptr;
}

iZORTextOutput* OpenOutput(const tZORStringRef& name, const tZORStringRef&) {
    std::FILE* file = std::fopen(FileName(name).c_str(), "wb");
    return file ? new tZORFileTextOutput(file, name) : nullptr;
}

} // namespace

void ZORInstallFileTextStreams() {
    ZORSetTextStreamHooks(OpenInput, OpenOutput);
}

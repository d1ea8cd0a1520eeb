// The console host's file hooks: arrays saved to and loaded from real files.
#include "host/file_text_stream.h"
#include "library/array.h"

#include <zor2/exceptions.h>
#include <zor2/text.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// Runs the array methods `save` and `load` against real files in a temporary directory. The
// constructor installs the file hooks that these methods go through, and the destructor takes them
// out again and deletes the directory, so tests neither share files nor leave hooks behind. Run
// turns a thrown error into UTF-8 text and Message builds the expected one, so success is simply
// an empty string.
class FileTextStreams : public ::testing::Test {
protected:
    FileTextStreams() {
        char pattern[] = "/tmp/zor2_file_streams_XXXXXX";
        // mkdtemp writes the chosen name over the X characters, which is why the pattern is a
        // writable array and not a pointer to a literal.
        Directory = mkdtemp(pattern);
        ZORInstallFileTextStreams();
    }
    ~FileTextStreams() override {
        ZORSetTextStreamHooks(nullptr, nullptr);
        std::system(("rm -rf '" + Directory + "'").c_str());
    }

    std::string Path(const char* name) const { return Directory + "/" + name; }
    static tZORVariant Wide(const std::string& utf8) {
        return tZORVariant::FromNarrow(utf8.c_str());
    }

    // Calls an array method; answers the error message in UTF-8, or "" when none.
    static std::string Run(iZORDispatch2* array, const char16_t* method, tZORVariant argument) {
        // `argument` is a by-value copy, so its address can be passed as a parameter without
        // touching the caller's value.
        tZORVariant* args[] = {&argument};
        try {
            // A method can fail by returning a code or by throwing. Converting the code here
            // brings both kinds to the one handler below.
            ZORThrowFromResult(array->FuncCall(0, method, nullptr, nullptr, 1, args, array));
        } catch (const eZOR& error) {
            const tZORStringRef& text = error.GetMessageText();
            return ZOREncodeUtf8(std::u16string_view(text.Text(), text.Length()));
        }
        return "";
    }
    static std::string Message(const tZORMessageEntry& entry, const std::string& name) {
        tZORStringRef text = ZORFormatMessage(entry, {tZORStringRef::FromNarrow(name.c_str())});
        return ZOREncodeUtf8(std::u16string_view(text.Text(), text.Length()));
    }
    // Binary mode keeps line ends as stored, so "\r\n" can be compared. A file that cannot be
    // opened gives an empty string.
    static std::string FileBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    std::string Directory;
};

TEST_F(FileTextStreams, SaveWritesUtf8AndLoadReadsItBack) {
    tZORObjectRef<> array = NewArrayObject();
    for (const char* text : {"1", "日本", ""}) {
        tZORVariant value = Wide(text);
        ZORThrowFromResult(array->FuncCall(0, u"add", nullptr, nullptr, 1,
                                           std::vector<tZORVariant*>{&value}.data(), array.Get()));
    }
    // An existing, longer file is replaced.
    const std::string path = Path("out.txt");
    // The temporary stream is closed at the end of the statement, so the 100 bytes are on disk
    // before `save` runs. Any left over would show in the comparison below.
    std::ofstream(path, std::ios::binary) << std::string(100, 'x');
    EXPECT_EQ(Run(array.Get(), u"save", Wide(path)), "");
    // Each element is followed by "\r\n", the last one included, so the empty third element
    // appears as a bare line end.
    EXPECT_EQ(FileBytes(path), "1\r\n\xE6\x97\xA5\xE6\x9C\xAC\r\n\r\n");

    // Mixes both line ends, a byte that is not valid UTF-8, and a last line without an end. Three
    // lines are expected, with U+FFFD in place of the bad byte.
    std::ofstream(Path("in.txt"), std::ios::binary) << "a\r\nb\xFF\nc";
    tZORObjectRef<> loaded = NewArrayObject();
    EXPECT_EQ(Run(loaded.Get(), u"load", Wide(Path("in.txt"))), "");
    std::vector<tZORVariant> lines(static_cast<size_t>(ArrayElementCount(loaded.Get())));
    CopyOutArrayElements(loaded.Get(), lines.data());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(std::u16string(lines[1].ToString().Text()), u"b\uFFFD");
    EXPECT_EQ(std::u16string(lines[2].ToString().Text()), u"c");
}

TEST_F(FileTextStreams, FilesThatCannotBeOpenedReadOrWrittenAreNamedInTheError) {
    tZORObjectRef<> array = NewArrayObject();
    const std::string missing = Path("missing.txt");
    EXPECT_EQ(Run(array.Get(), u"load", Wide(missing)), Message(ZORCannotOpenFile, missing));
    EXPECT_EQ(Run(array.Get(), u"save", Wide(Directory)), Message(ZORCannotOpenFile, Directory));
    // A directory can be opened for reading but not read, so this gives the read error, whereas
    // opening it for writing already fails in the line above.
    EXPECT_EQ(Run(array.Get(), u"load", Wide(Directory)), Message(ZORFileReadError, Directory));
    // /dev/full opens normally and fails on writing, which reaches the write error. Systems
    // without it skip this part.
    if (access("/dev/full", W_OK) == 0) {
        // The array needs an element, or `save` would have nothing to write and could not fail.
        tZORVariant line(u"line");
        tZORVariant* args[] = {&line};
        ZORThrowFromResult(array->FuncCall(0, u"add", nullptr, nullptr, 1, args, array.Get()));
        EXPECT_EQ(Run(array.Get(), u"save", Wide("/dev/full")),
                  Message(ZORFileWriteError, "/dev/full"));
    }
}

} // namespace

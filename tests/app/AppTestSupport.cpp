/*
 * Builds the fixtures the app tests share: a writer of 8-bit grey bitmaps and a document that
 * drives XKMCommand through a headless main window. TestDocument's helpers do what the window
 * does, setting a control's text or selection first and then sending that control's command, and
 * read results back through the same control calls. TestCommand drops the two preference commands
 * unless the document asks for them.
 */
#include "AppTestSupport.h"

#include <memory>
#include <vector>

#include "TestSupport.h"
#include "app/XKMIds.h"
#include "tonefile/XFile.h"

namespace {

// Appends the count lowest bytes of value, least significant first, as the bitmap header fields
// are laid out; a count of 2 writes a 16-bit field.
void Put(std::vector<uint8_t>& bytes, uint32_t value, int count) {
    for (int i = 0; i < count; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

void WriteGreyBitmap(const std::string& path, int32_t width, int32_t height, int32_t pixelsPerMetre,
                     const std::function<uint8_t(int32_t x, int32_t y)>& grey) {
    // Each row is padded to a multiple of four bytes: a width of 30 gives 32, while 600 stays 600.
    const uint32_t rowBytes = (static_cast<uint32_t>(width) + 3) & ~3u;
    // Pixels start after the 14-byte file header, the 40-byte info header and 256 four-byte
    // palette entries, 1078 bytes in.
    const uint32_t offset = 14 + 40 + 256 * 4;
    std::vector<uint8_t> bytes = {'B', 'M'};
    Put(bytes, offset + rowBytes * height, 4);
    Put(bytes, 0, 4);
    Put(bytes, offset, 4);
    Put(bytes, 40, 4);
    Put(bytes, width, 4);
    Put(bytes, height, 4);
    Put(bytes, 1, 2);
    Put(bytes, 8, 2);
    // No compression, followed by the pixel data size and the same resolution on both axes.
    Put(bytes, 0, 4);
    Put(bytes, rowBytes * height, 4);
    Put(bytes, pixelsPerMetre, 4);
    Put(bytes, pixelsPerMetre, 4);
    Put(bytes, 256, 4);
    Put(bytes, 0, 4);
    // Entry i holds i in its blue, green and red bytes, so each pixel byte is its own grey level.
    for (uint32_t i = 0; i < 256; ++i) Put(bytes, i | i << 8 | i << 16, 4);
    // Rows are stored bottom-up, so image row height - 1 is written first, each row followed by
    // its zero padding.
    for (int32_t y = height - 1; y >= 0; --y) {
        for (int32_t x = 0; x < width; ++x) bytes.push_back(grey(x, y));
        for (uint32_t x = width; x < rowBytes; ++x) bytes.push_back(0);
    }
    WriteWholeFile(path, bytes);
}

// Any other command goes to XKMCommand unchanged, and so do these two when usePreferences is set.
void TestCommand::DoCommand(int32_t id, void* argument) {
    if (!usePreferences && (id == km::kLoadPreferences || id == km::kSavePreferences)) return;
    XKMCommand::DoCommand(id, argument);
}

// The flag is set before the interface is attached, so it is already in force for whatever the
// attach runs; the main window controls exist by then.
TestDocument::TestDocument(bool usePreferences) : ui(new XHeadlessInterface) {
    command.usePreferences = usePreferences;
    ui->AddMainWindowControls();
    command.SetInterface(ui);
}

// The file object lives only for this call and is deleted when the command returns.
void TestDocument::Run(int32_t id, const std::string& path) {
    std::unique_ptr<XFile> file(NewFile(path));
    command.Command(id, file.get());
}

bool TestDocument::Validate() {
    bool valid = false;
    command.Command(km::kValidate, &valid);
    return valid;
}

void TestDocument::Select(int32_t id, int32_t index) {
    command.SetControlSelection(id, index);
    command.Command(id, nullptr);
}

void TestDocument::Type(int32_t id, const char* text) {
    command.SetControlText(id, text);
    command.Command(id, nullptr);
}

std::string TestDocument::Text(int32_t id) {
    XString text;
    command.GetControlText(id, text);
    return std::string(text.CStr(), static_cast<size_t>(text.Length()));
}

std::string TestDocument::LastMessage() {
    if (ui->Messages().empty()) return "";
    const XString& text = ui->Messages().back().text;
    return std::string(text.CStr(), static_cast<size_t>(text.Length()));
}

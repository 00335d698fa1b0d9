/*
 * Implements the inspect and extract commands on tone data files. InspectOne checks an input,
 * opens an XToneDataReader and prints each item. The listing is either aligned text in the user's
 * language or JSON with fixed English words, using the tables here to name ids, types and integer
 * codes. With several files, each listing goes into a temporary file first, so only readable files
 * reach the output and JSON joins them into one array. Extract checks its input and output, reads
 * one image item into a grey bitmap under a console progress, and writes it with WriteBitmap.
 */
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "app/XKMSettings.h"
#include "app/cli/CliBitmap.h"
#include "app/cli/CliFileKind.h"
#include "app/cli/CliFiles.h"
#include "app/cli/CliLanguage.h"
#include "app/cli/CliMaker.h"
#include "app/cli/CliSupport.h"
#include "app/cli/CliText.h"
#include "app/cli/ConsoleProgress.h"
#include "app/cli/KelpmillCli.h"
#include "framework/XError.h"
#include "framework/XProgress.h"
#include "tonefile/XBuffer.h"
#include "tonefile/XFile.h"
#include "tonefile/XGreyBitmapExport.h"
#include "tonefile/XSetStream.h"
#include "tonefile/XStream.h"
#include "tonefile/XToneDataExport.h"
#include "tonefile/XToneDataReader.h"

namespace cli {

namespace {

// Indexed by filter number 1 to 5; index 0 is unused, and the loops below start at 1.
const char* const kFilterNames[] = {"", "none", "left", "up", "average", "predictor"};

struct ItemName {
    uint32_t id;
    const char* name;
    const char* chinese;
};

// Lookup is a linear search by id; an id not listed gets "unknown item".
const ItemName kItemNames[] = {
    {km::kItemToneImage, "tone image", "网纸图像"},
    {km::kItemThumbnail, "thumbnail", "缩略图"},
    {km::kItemFileInfo, "file information", "文件信息"},
    {km::kItemToneKind, "tone kind", "网纸种类"},
    {km::kItemName, "name", "名称"},
    {km::kItemExpression, "expression", "表现"},
    {km::kItemImageKind, "image kind", "图像种类"},
    {km::kItemPitch, "cell pitch", "网点间距"},
    {km::kItemWidthPeriod, "horizontal repeat period", "横向反复周期"},
    {km::kItemHeightPeriod, "vertical repeat period", "纵向反复周期"},
    {km::kItemDensityFrom, "density from", "起始浓度"},
    {km::kItemDensityTo, "density to", "终止浓度"},
    {km::kItemRepeat, "repeat", "反复"},
};

// The words of the listing: Chinese where the user's locale is, English
// otherwise and always in JSON, whose keys and values scripts read.
struct Words {
    bool chinese;
    const char* operator()(const char* english, const char* own) const {
        return chinese ? own : english;
    }
};

// Passed wherever JSON is written, so its keys and values never depend on the locale.
const Words kJsonWords{false};

const char* ItemNameOf(uint32_t id, const Words& say) {
    for (const ItemName& item : kItemNames) {
        if (item.id == id) return say(item.name, item.chinese);
    }
    return say("unknown item", "未知项");
}

const char* TypeName(uint16_t type, const Words& say) {
    switch (type) {
        case XToneDataExport::kImage:
            return say("image", "图像");
        case XToneDataExport::kText:
            return say("text", "文字");
        case XToneDataExport::kInteger:
            return say("integer", "整数");
        default:
            return say("unknown", "未知");
    }
}

// The text padded with blanks to the columns given, a Chinese character
// taking two.
std::string Padded(const std::string& text, size_t columns) {
    // Columns are counted per UTF-8 character: continuation bytes add nothing, a lead byte from
    // 0xE0 adds two, and any other byte adds one. "图像" is six bytes but four columns, so padding
    // to 24 adds 20 blanks. Text at or past the width comes back unpadded, so a column can run
    // over.
    size_t used = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if ((c & 0xC0) == 0x80) continue;
        used += c >= 0xE0 ? 2 : 1;
    }
    return used >= columns ? text : text + std::string(columns - used, ' ');
}

// The result holds at most 63 bytes, plenty for the fixed formats used here.
std::string Format(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// What an integer item's value means, in words.
std::string Meaning(uint32_t id, int32_t value, const Words& say) {
    // Integer items hold 16.16 fixed-point values where a fraction matters: 98304 / 65536 gives
    // 1.5.
    const double fixed = value / 65536.0;
    switch (id) {
        case km::kItemToneKind:
            return value == km::kToneKindGreyScale ? say("grey scale", "灰度")
                   : value == km::kToneKindOther   ? say("tone", "网纸")
                                                   : say("unknown", "未知");
        case km::kItemExpression:
            for (const km::ExpressionEntry& entry : km::kExpressionEntries) {
                // A value of 0 is never named, even if the table lists it.
                if (entry.code == value && value != 0) {
                    return std::string(entry.alias) + " (" + InterfaceText(entry.text) + ")";
                }
            }
            return say("unknown", "未知");
        case km::kItemImageKind:
            for (const km::ImageKindEntry& entry : km::kImageKindEntries) {
                if (entry.code == value) {
                    // Codes 1 stand for both "image" and "other".
                    return value == 1
                               ? say("image or other", "image 或 other")
                               : std::string(entry.alias) + " (" + InterfaceText(entry.text) + ")";
                }
            }
            return say("unknown", "未知");
        case km::kItemPitch:
            return Format(say("%.4f pixels per line", "%.4f 像素/线"), fixed);
        case km::kItemWidthPeriod:
        case km::kItemHeightPeriod:
            // Whole pixel counts as they are written; a fraction only when a
            // file holds one.
            if (value % 65536 == 0) {
                return std::to_string(value / 65536) + say(" pixels", " 像素");
            }
            return Format(say("%.4f pixels", "%.4f 像素"), fixed);
        case km::kItemDensityFrom:
        case km::kItemDensityTo:
            // Shown as a percentage: 32768 gives 0.5, printed as "50.00 %".
            return Format("%.2f %%", fixed * 100.0);
        case km::kItemRepeat:
            return value == 1 ? say("repeats", "反复") : say("unknown", "未知");
        default:
            return "";
    }
}

// The length of the well-formed UTF-8 sequence at text[i], 0 when the byte
// there does not start one (overlong forms, surrogates and values beyond
// U+10FFFF are not well-formed).
size_t Utf8Length(const std::string& text, size_t i) {
    const auto byte = [&text](size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char c = byte(i);
    if (c < 0x80) return 1;
    size_t n;
    // Lead bytes C0, C1 and F5 upward fall to the last branch and are rejected. After E0, ED, F0
    // and F4 the second byte's range is narrowed, and every later byte must be a continuation
    // byte.
    unsigned char low = 0x80, high = 0xBF;  // range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) low = 0xA0;
        if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as not well-formed.
    if (i + n > text.size() || byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (size_t k = 2; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    }
    return n;
}

// A JSON string of UTF-8 text; each byte that is not part of well-formed
// UTF-8 becomes the replacement character, written as \ufffd.
std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Only bytes from 0x80 go through the UTF-8 check. An invalid lead byte is replaced and
        // the scan moves on by one byte, so each continuation byte after it is replaced as well.
        if (c >= 0x80) {
            const size_t n = Utf8Length(text, i);
            if (n == 0) {
                out += "\\ufffd";
                ++i;
            } else {
                out.append(text, i, n);
                i += n;
            }
            continue;
        }
        ++i;
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buffer[8];
                    std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                    out += buffer;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

std::string ImageSummary(const XToneImageItem& image, const Words& say) {
    // An empty image reports only that it has no pixels; none of its other fields are shown.
    if (image.empty) return say("no pixels", "没有像素");
    std::string text = std::to_string(image.width) + " x " + std::to_string(image.height) +
                       say(" pixels, ", " 像素，") + say("", "每像素 ") +
                       std::to_string(image.pixelBytes) + say(" byte(s) per pixel, ", " 字节，") +
                       (image.transposed ? say("stored transposed", "转置存储")
                                         : say("stored as is", "按原样存储")) +
                       say(", ", "，") +
                       (image.encoding == 3 ? say("one bit per pixel", "每像素一位")
                                            : say("filtered bytes", "过滤后的字节")) +
                       say(", ", "，") + say("", "压缩后 ") + std::to_string(image.compressedSize) +
                       say(" bytes compressed", " 字节");
    // Only encoding 2 adds per-filter row counts. Encoding 3 is described as one bit per pixel,
    // and any other encoding as filtered bytes.
    if (image.encoding == 2) {
        text += say(", rows per filter:", "，各过滤方式的行数:");
        for (int f = 1; f <= 5; ++f) {
            text += std::string(" ") + kFilterNames[f] + " " + std::to_string(image.filterRows[f]);
        }
    }
    return text;
}

std::string ImageJson(const XToneImageItem& image) {
    // These are bare members without braces; PrintJson appends them after the item's other fields.
    if (image.empty) return "\"empty\": true";
    std::string text = "\"empty\": false, \"width\": " + std::to_string(image.width) +
                       ", \"height\": " + std::to_string(image.height) +
                       ", \"pixelBytes\": " + std::to_string(image.pixelBytes) +
                       ", \"transposed\": " + (image.transposed ? "true" : "false") +
                       ", \"encoding\": " + std::to_string(image.encoding) +
                       ", \"encodingName\": " +
                       JsonString(image.encoding == 3 ? "one bit per pixel" : "filtered bytes") +
                       ", \"compressedSize\": " + std::to_string(image.compressedSize);
    if (image.encoding == 2) {
        text += ", \"filterRows\": {";
        for (int f = 1; f <= 5; ++f) {
            text += std::string(f > 1 ? ", " : "") + "\"" + kFilterNames[f] +
                    "\": " + std::to_string(image.filterRows[f]);
        }
        text += "}";
    }
    return text;
}

void PrintText(const std::string& path, const XToneDataReader& reader, FILE* out) {
    // The locale is read once per file, so every line of one listing is in one language.
    const Words say{SpeaksChinese()};
    std::fprintf(out,
                 say("%s: tone data file, %d bytes, %d items\n", "%s: 网纸文件，%d 字节，%d 项\n"),
                 path.c_str(), static_cast<int>(reader.FileLength()),
                 static_cast<int>(reader.Items().size()));
    for (const XToneItem& item : reader.Items()) {
        // The id is right-aligned in three columns, the name padded to 24 display columns and the
        // type to 7.
        std::fprintf(out, "  %3u %s %s ", static_cast<unsigned>(item.id),
                     Padded(ItemNameOf(item.id, say), 24).c_str(),
                     Padded(TypeName(item.type, say), 7).c_str());
        switch (item.type) {
            case XToneDataExport::kInteger: {
                const std::string meaning = Meaning(item.id, item.integer, say);
                std::fprintf(out, "%d%s%s\n", static_cast<int>(item.integer),
                             meaning.empty() ? "" : " = ", meaning.c_str());
                break;
            }
            case XToneDataExport::kText:
                // Text is converted from GBK to UTF-8 for display; the byte count is that of the
                // stored text.
                std::fprintf(out, say("\"%s\" (%u bytes)\n", "“%s”（%u 字节）\n"),
                             ToUtf8(item.text, kGbk).c_str(),
                             static_cast<unsigned>(item.text.size()));
                break;
            case XToneDataExport::kImage:
                std::fprintf(out, "%s\n", ImageSummary(item.image, say).c_str());
                break;
            default:
                // An item of any other type shows only its payload size.
                std::fprintf(out, say("%u bytes\n", "%u 字节\n"),
                             static_cast<unsigned>(item.payloadSize));
        }
    }
}

void PrintJson(const std::string& path, const XToneDataReader& reader, FILE* out) {
    // The path goes through JsonString, so control bytes or invalid UTF-8 in it still give
    // well-formed JSON.
    std::fprintf(out, "{\n  \"file\": %s,\n  \"length\": %d,\n  \"items\": [",
                 JsonString(path).c_str(), static_cast<int>(reader.FileLength()));
    bool first = true;
    for (const XToneItem& item : reader.Items()) {
        std::string entry = "{\"id\": " + std::to_string(item.id) +
                            ", \"name\": " + JsonString(ItemNameOf(item.id, kJsonWords)) +
                            ", \"type\": " + JsonString(TypeName(item.type, kJsonWords));
        switch (item.type) {
            case XToneDataExport::kInteger:
                entry += ", \"value\": " + std::to_string(item.integer) +
                         ", \"meaning\": " + JsonString(Meaning(item.id, item.integer, kJsonWords));
                break;
            case XToneDataExport::kText:
                entry += ", \"text\": " + JsonString(ToUtf8(item.text, kGbk)) +
                         ", \"bytes\": " + std::to_string(item.text.size());
                break;
            case XToneDataExport::kImage:
                entry += ", " + ImageJson(item.image);
                break;
            default:
                entry += ", \"payloadSize\": " + std::to_string(item.payloadSize);
        }
        // A comma goes before every entry except the first, so the array never ends with a
        // trailing comma.
        std::fprintf(out, "%s\n    %s}", first ? "" : ",", entry.c_str());
        first = false;
    }
    std::fprintf(out, "\n  ]\n}\n");
}

// The title of the console progress while an image is extracted: "提取图像"
// in the interface's code page.
const char kExtractTitle[] = "\xcc\xe1\xc8\xa1\xcd\xbc\xcf\xf1";

// Reports a file that is not a readable tone data file, naming the command
// and the file.
int ReportUnreadable(const char* command, const std::string& path, const XToneDataError& error,
                     FILE* err) {
    // The reader's own reason is kept, except when the file is not tone data at all; then the
    // message adds what WhatItIs makes of the sniffed kind.
    std::string reason = error.reason;
    if (error.why == XError::kNotToneData) {
        reason = Say("not a tone data file", "不是网纸文件") + WhatItIs(SniffFileKind(path));
    }
    std::fprintf(err, "kelpmill-cli %s: %s: %s\n", command, path.c_str(), reason.c_str());
    return kExitError;
}

// Shows one tone data file; returns the exit code.
int InspectOne(const std::string& path, bool json, FILE* out, FILE* err) {
    // The input is checked first, so a folder, a device or an oversized file is refused before any
    // read.
    const std::string refusal = InputRefusal(path);
    if (!refusal.empty()) {
        std::fprintf(err, "kelpmill-cli inspect: %s\n", refusal.c_str());
        return kExitError;
    }
    std::unique_ptr<XFile> file(NewFile(path));
    // Nothing to show, but Ctrl-C and termination stop a long read.
    StProgress progress(new ConsoleProgress("", XProgress::kNever, true, nullptr));
    try {
        XToneDataReader reader(*file, false);
        if (json) {
            PrintJson(path, reader, out);
        } else {
            PrintText(path, reader, out);
        }
    } catch (const XToneDataError& error) {
        // XToneDataError is handled apart from other errors so that an unreadable file can be
        // described by what it holds.
        return ReportUnreadable("inspect", path, error, err);
    } catch (const XError& error) {
        return ReportError(err, "inspect", path, error);
    }
    return kExitOk;
}

}  // namespace

int Inspect(const std::vector<std::string>& args, FILE* out, FILE* err) {
    Arguments parsed;
    std::string problem;
    // --json is the only flag and no option takes a value. When no file is named, a fixed usage
    // message replaces the empty problem.
    if (!ParseArguments(args, {}, {"--json"}, parsed, problem) || parsed.positional.empty()) {
        if (problem.empty()) {
            problem = Say("give at least one tone data file (try --help)",
                          "请至少指定一个网纸文件（参见 --help）");
        }
        std::fprintf(err, "kelpmill-cli inspect: %s\n", problem.c_str());
        return kExitUsage;
    }
    const bool json = parsed.Flag("--json");
    const std::vector<std::string>& paths = parsed.positional;
    // A single file is shown straight into out, and its exit code is returned as it is.
    if (paths.size() == 1) return InspectOne(paths[0], json, out, err);
    // Several files: the others are still shown when one fails; as JSON,
    // the files that could be read make one array.
    int code = kExitOk;
    bool first = true;
    if (json) std::fputs("[\n", out);
    for (const std::string& path : paths) {
        // Each file is shown into a temporary file first, so a file that fails partway leaves
        // nothing in out. Failing to make the temporary file throws instead of skipping the file.
        FILE* shown = std::tmpfile();
        if (!shown) throw XError(XError::kGeneric);
        const int one = InspectOne(path, json, shown, err);
        // Cancelling ends the whole command at once, without showing the remaining files.
        if (one == kExitCancelled) {
            std::fclose(shown);
            return one;
        }
        if (one != kExitOk) {
            // A failed file is left out of out; its message has already gone to err.
            code = kExitError;
        } else {
            if (json && !first) std::fputs(",\n", out);
            first = false;
            std::string text;
            std::rewind(shown);
            char buffer[4096];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, shown)) > 0) text.append(buffer, n);
            // In JSON the listing's final newline is dropped, so the next comma or the closing
            // bracket follows the object directly.
            if (json && !text.empty() && text.back() == '\n') text.pop_back();
            std::fputs(text.c_str(), out);
        }
        std::fclose(shown);
    }
    // Two files with one readable give "[", a newline, the object, a newline and "]"; with none
    // readable the result is "[" and "]" on two lines.
    if (json) std::fputs(first ? "]\n" : "\n]\n", out);
    return code;
}

int Extract(const std::vector<std::string>& args, FILE* out, FILE* err) {
    Arguments parsed;
    std::string problem;
    if (!ParseArguments(args, {"--item", "-o"}, {}, parsed, problem) ||
        parsed.positional.size() != 1 || !parsed.Has("--item") || !parsed.Has("-o")) {
        if (problem.empty()) {
            problem = Say("give one tone data file, --item and -o (try --help)",
                          "请指定一个网纸文件、--item 和 -o（参见 --help）");
        }
        std::fprintf(err, "kelpmill-cli extract: %s\n", problem.c_str());
        return kExitUsage;
    }
    const std::string& item = parsed.Value("--item");
    // The ids are compared as text, so "0111" is refused.
    if (item != "111" && item != "112") {
        std::fprintf(err, "kelpmill-cli extract: %s\n",
                     Say("--item must be 111 or 112", "--item 须为 111 或 112"));
        return kExitUsage;
    }
    const std::string& path = parsed.positional[0];
    const std::string& output = parsed.Value("-o");
    std::string refusal = InputRefusal(path);
    // The output is checked only once the input passes, and the tone-data sniff runs last, so the
    // first problem found is the one reported.
    if (refusal.empty()) refusal = OutputRefusal(output, {path});
    if (refusal.empty() && SniffFileKind(output) == FileKind::kToneData) {
        // A tone data file given as the output is a slip of the command line.
        refusal = output + Say(": is a tone data file; extract would replace a tone data file with "
                               "a bitmap",
                               ": 是网纸文件；提取会用位图替换网纸文件");
    }
    if (!refusal.empty()) {
        std::fprintf(err, "kelpmill-cli extract: %s\n", refusal.c_str());
        return kExitError;
    }
    // The text is already known to be one of the two accepted values, so atoi yields that id.
    const uint32_t id = static_cast<uint32_t>(std::atoi(item.c_str()));
    std::unique_ptr<XFile> file(NewFile(path));
    // The rows become the bitmap's rows while they are inflated; Ctrl-C
    // stops the work at the next row, and long work shows its progress.
    StProgress progress(
        new ConsoleProgress(kExtractTitle, XProgress::kAuto, true, ConsoleProgress::Terminal(err)));
    XGreyBitmapExport bitmap;
    try {
        XToneDataReader reader(*file, id, bitmap);
        // Find confirms that the file held the requested id and that it is an image.
        const XToneItem* found = reader.Find(id);
        if (!found || found->type != XToneDataExport::kImage) {
            std::fprintf(err,
                         Say("kelpmill-cli extract: %s: holds no item %s\n",
                             "kelpmill-cli extract: %s: 没有项 %s\n"),
                         path.c_str(), item.c_str());
            return kExitError;
        }
    } catch (const XToneDataError& error) {
        return ReportUnreadable("extract", path, error, err);
    } catch (const XError& error) {
        return ReportError(err, "extract", path, error);
    }
    // An image item can be present yet hold no pixels; in that case nothing is written.
    if (!bitmap.HasPixels()) {
        std::fprintf(err, "kelpmill-cli extract: %s: %s %s %s\n", path.c_str(), Say("item", "项"),
                     item.c_str(), Say("has no pixels", "没有像素"));
        return kExitError;
    }
    // An interrupt noticed by now stops the command before the output is touched.
    if (ConsoleProgress::Interrupted()) return kExitCancelled;
    try {
        // WriteBitmap replaces an existing output only with a complete one, so a failed write
        // leaves the old file as it was.
        WriteBitmap(output, bitmap);
    } catch (const XError& error) {
        return ReportError(err, "extract", output, error);
    }
    // On success, out receives only the output path on one line.
    std::fprintf(out, "%s\n", output.c_str());
    return kExitOk;
}

}  // namespace cli

#include "app/cli/KelpmillCli.h"

#include <cstring>
#include <exception>
#include <new>

#include "app/XKMError.h"
#include "app/cli/CliSupport.h"
#include "app/cli/CliText.h"
#include "app/cli/ConsoleProgress.h"
#include "framework/XError.h"
#include "tonefile/XFile.h"
#include "tonefile/XString.h"

#ifdef _WIN32
#include "framework/win/WinApi.h"
#endif

namespace cli {

namespace {

const char kHelp[] =
    "Usage: kelpmill-cli COMMAND ...\n"
    "\n"
    "  make TONE.bmp|.png [options]   make a tone data file from a tone image (BMP or PNG)\n"
    "      --thumbnail T.bmp|auto     catalogue picture (BMP or PNG), at most 48 x 48 pixels;\n"
    "                                 auto cuts it from the tone image's top-left corner\n"
    "      --expression E             none, greyscale, screen, hung-screen, sand, lines,\n"
    "                                 dither, stipple, sand-screen or other\n"
    "      --lines N                  screen line count (screen, sand, lines, other)\n"
    "      --image-kind K             image, smear, shading or other\n"
    "      --name TEXT                name (image kinds image and other)\n"
    "      --density A | A-B          density in percent; a range for shading and other\n"
    "      --repeat                   the density range repeats (shading and other)\n"
    "      --size none|horizontal|vertical|both\n"
    "                                 which side of the tile is one repeat period\n"
    "      --info TEXT                file information\n"
    "      -o OUT.tdt                 output file (default: the tone image's name with\n"
    "                                 the extension .tdt, in the current folder)\n"
    "    List entries may also be given by their index or their own text.\n"
    "\n"
    "  pattern KIND [options] [make options] [-o OUT.tdt] [--bmp OUT.bmp]\n"
    "                                 make a seamless tone tile and its tone data file\n"
    "      KIND                       screen, lines, sand, dither or stipple\n"
    "      --lines L                  lines per inch (screen, lines); grain size (sand)\n"
    "      --angle A                  degrees (screen: default 45; lines: default 0,\n"
    "                                 running horizontally)\n"
    "      --shape round|square|ellipse   screen dots (default round)\n"
    "      --matrix 4|8|16|blue       dither: Bayer matrix side, or blue noise\n"
    "      --dot D                    stipple dot diameter in pixels (default 4)\n"
    "      --seed N                   sand and stipple (default 1)\n"
    "      --density P | A-B          ink in percent; a range makes a gradation\n"
    "      --gradient horizontal|vertical  --length N  [--repeat]   the gradation\n"
    "      --dpi N                    resolution (default 600)\n"
    "      --grey                     anti-aliased edges instead of ink and paper\n"
    "      --max-size N               largest tile side searched (default 2048)\n"
    "      --min-size N               repeat the tile until each side reaches N\n"
    "      --tolerance P[,D]          line count in percent, angle in degrees\n"
    "                                 (default 0.5,0.25)\n"
    "      --name, --info, --thumbnail, --size as for make; -o defaults to a name from\n"
    "      the kind and parameters; --bmp also writes the tile as a grey bitmap\n"
    "\n"
    "  inspect FILE.tdt [--json]      list every item of a tone data file\n"
    "  extract FILE.tdt --item 111|112 -o OUT.bmp\n"
    "                                 write the tone image (111) or thumbnail (112)\n"
    "                                 as an 8-bit grey bitmap\n"
    "\n"
    "Exit codes: 0 done, 1 error, 2 wrong usage, 130 cancelled (Ctrl-C).\n";

}  // namespace

bool ParseArguments(const std::vector<std::string>& args, const std::vector<std::string>& valued,
                    const std::vector<std::string>& flagNames, Arguments& parsed,
                    std::string& problem) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.size() < 2 || arg[0] != '-') {
            parsed.positional.push_back(arg);
            continue;
        }
        std::string name = arg;
        std::string value;
        bool hasValue = false;
        const size_t equals = arg.find('=');
        if (arg.compare(0, 2, "--") == 0 && equals != std::string::npos) {
            name = arg.substr(0, equals);
            value = arg.substr(equals + 1);
            hasValue = true;
        }
        bool known = false;
        for (const std::string& option : valued) {
            if (option != name) continue;
            known = true;
            if (!hasValue) {
                if (i + 1 >= args.size()) {
                    problem = name + " needs a value";
                    return false;
                }
                value = args[++i];
            }
            parsed.values[name] = value;
        }
        for (const std::string& flag : flagNames) {
            if (flag != name) continue;
            if (hasValue) {
                problem = name + " takes no value";
                return false;
            }
            known = true;
            parsed.flags[name] = true;
        }
        if (!known) {
            problem = "unknown option " + arg;
            return false;
        }
    }
    return true;
}

XFile* NewFile(const std::string& path) {
    std::string bytes;
    if (!FromUtf8(path, kSystem, bytes)) bytes = path;
#ifdef _WIN32
    // Windows files find their folder only in a full path; a bare name is
    // in the current folder.
    char full[MAX_PATH];
    const DWORD n = GetFullPathNameA(bytes.c_str(), MAX_PATH, full, nullptr);
    if (n > 0 && n < MAX_PATH) bytes.assign(full, n);
#endif
    XFile* file = XFile::New();
    file->SetPath(XString(bytes.data(), static_cast<int32_t>(bytes.size())));
    return file;
}

std::string InterfaceText(const char* text) {
    return ToUtf8(text, kGbk);
}

std::string MessageToUtf8(const XString& text) {
    const std::string bytes(text.CStr(), static_cast<size_t>(text.Length()));
    const int kLastApplicationCode = 7;  // the fallback text
    for (int code = 0; code <= kLastApplicationCode; ++code) {
        XString known;
        XKMError(static_cast<uint8_t>(code)).GetMessageText(known);
        if (text == known) return ToUtf8(bytes, kGbk);
    }
    for (int code = XError::kNoError; code <= XError::kGeneric; ++code) {
        XString known;
        XError(code).GetMessageText(known);
        if (text == known) return ToUtf8(bytes, kShiftJis);
    }
    return ToUtf8(bytes, kSystem);
}

int Run(const std::vector<std::string>& args, FILE* out, FILE* err) {
    if (args.empty()) {
        std::fputs(kHelp, err);
        return kExitUsage;
    }
    const std::string& command = args[0];
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(kHelp, out);
        return kExitOk;
    }
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    for (const std::string& arg : rest) {
        if (arg == "--help" || arg == "-h") {
            std::fputs(kHelp, out);
            return kExitOk;
        }
    }
    ConsoleProgress::CatchInterrupts();
    try {
        if (command == "make") return Make(rest, out, err);
        if (command == "pattern") return Pattern(rest, out, err);
        if (command == "inspect") return Inspect(rest, out, err);
        if (command == "extract") return Extract(rest, out, err);
    } catch (const XError& error) {
        XString text;
        if (!error.GetMessageText(text)) return kExitCancelled;
        std::fprintf(err, "kelpmill-cli %s: %s\n", command.c_str(), MessageToUtf8(text).c_str());
        return kExitError;
    } catch (const std::bad_alloc&) {
        std::fprintf(err, "kelpmill-cli %s: not enough memory\n", command.c_str());
        return kExitError;
    } catch (const std::exception& error) {
        std::fprintf(err, "kelpmill-cli %s: %s\n", command.c_str(), error.what());
        return kExitError;
    } catch (...) {
        std::fprintf(err, "kelpmill-cli %s: unexpected failure\n", command.c_str());
        return kExitError;
    }
    std::fprintf(err, "kelpmill-cli: unknown command \"%s\" (try --help)\n", command.c_str());
    return kExitUsage;
}

}  // namespace cli

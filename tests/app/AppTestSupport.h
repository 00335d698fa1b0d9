#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/XHeadlessInterface.h"
#include "app/XKMCommand.h"

// Writes an 8-bit grey bitmap (grey palette, bottom-up rows) whose pixel
// (x, y) has the grey value of the function; 0 pixels per metre gives no
// resolution.
void WriteGreyBitmap(const std::string& path, int32_t width, int32_t height, int32_t pixelsPerMetre,
                     const std::function<uint8_t(int32_t x, int32_t y)>& grey);

// The command handler as the window has it. The preferences commands are
// ignored unless asked for, so tests do not touch the user's preferences.
class TestCommand : public XKMCommand {
  public:
    bool usePreferences = false;

  protected:
    void DoCommand(int32_t id, void* argument) override;
};

// A command handler attached to a headless main window.
class TestDocument {
  public:
    explicit TestDocument(bool usePreferences = false);

    // Runs a command with a file made for the path.
    void Run(int32_t id, const std::string& path);
    // Runs command 915; true when the settings are valid.
    bool Validate();
    // Selects a list entry and sends its command, as the window does.
    void Select(int32_t id, int32_t index);
    // Types a text into a field and sends its command.
    void Type(int32_t id, const char* text);
    std::string Text(int32_t id);
    // The text of the last message shown; empty when none.
    std::string LastMessage();

    TestCommand command;
    XHeadlessInterface* ui;  // owned by the command
};

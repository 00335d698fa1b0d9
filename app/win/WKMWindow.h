#pragma once

#include <cstdint>

#include "app/XKMCommand.h"
#include "framework/win/WWindow.h"

class WImagePreview;

// The program's one top-level window: the tone image preview with its scale
// list, size text and browse button on the left; the thumbnail, the generate
// button and the tone information fields on the right. It owns the command
// handler and turns menu choices, control notifications and dropped files
// into its commands; closing it saves the preferences and ends the program.
class WKMWindow : public WWindow {
  public:
    // The program's name: the window title, also what a second start looks for.
    static constexpr const char* kTitle = "Kelpmill";
    static const int32_t kWidth = 535;
    static const int32_t kHeight = 480;

    // Builds the window, its controls and the handler's interface; the
    // handler then fills the lists and applies the preferences.
    WKMWindow();
    ~WKMWindow() override;

    // Paints WM_PAINT itself; everything else goes the usual way.
    LRESULT HandleMessage(const WMessageRecord& record) override;
    // Saves the preferences, destroys the window and ends the message loop.
    void OnClose() override;
    void OnControlCommand(HWND control, int id, int notification) override;
    void OnMenuCommand(int id, bool fromAccelerator) override;
    // Fills the client area with the button face colour.
    void OnEraseBackground(HDC dc) override;
    // Lays the controls out again, then repaints the whole window with every
    // control, so that nothing of their old places stays on the screen.
    void OnSize(WPARAM type, LPARAM lParam, int height) override;

    // Draws the etched line under the menu bar.
    virtual void OnPaintMessage();

    // The keyboard shortcuts of the menu, for the message loop.
    HACCEL Accelerators() const { return accelerators; }
    XKMCommand& Handler() { return command; }
    WImagePreview* TonePreview() const;
    WImagePreview* ThumbnailPreview() const;

  private:
    void CreateControls();
    // The save dialog for a valid document, then generation.
    void ChooseAndGenerate();
    // The open dialog for a bitmap, then the import command.
    void ChooseAndImport(int32_t commandId);
    // The open dialog for a tone data file, then the open command.
    void ChooseAndOpen();
    // The check of the tiled view's menu entry follows the tone preview.
    void ShowTiling();
    // Imports the file dropped on a preview with the command (a tone data
    // file dropped on the tone preview is opened).
    void ImportDropped(int32_t previewId, int32_t commandId);
    // The tone pattern dialog, then the tile into the document.
    void MakePattern();
    void ShowAbout();

    XKMCommand command;
    HACCEL accelerators = nullptr;  // a resource; released with the program
};

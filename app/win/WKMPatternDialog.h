#pragma once

#include <cstdint>

#include "app/XKMPatternForm.h"
#include "framework/win/WModalDialog.h"
#include "imaging/XImage.h"
#include "pattern/XPatternRequest.h"

class WImagePreview;

// The dialog that makes a tone image: the kind and its parameters, a live
// preview of the tile (reduced when large) and a line telling what the
// values make. OK checks the values and names the first one to correct;
// Cancel and Escape leave everything as it was.
class WKMPatternDialog : public WModalDialog {
  public:
    static const int kTemplateId = 130;
    // Quiet time after a change before the preview is made again.
    static const UINT kPreviewDelay = 150;
    static const UINT_PTR kPreviewTimer = 1;
    // The most pixels of a tile made for the preview.
    static const int64_t kLargestPreview = 4096 * 4096;

    // Starts from the values given; OK writes the accepted ones back.
    explicit WKMPatternDialog(XKMPatternFields& values);
    ~WKMPatternDialog() override;

    // Runs the dialog over the owner; true on OK, with the request to make.
    bool Ask(HWND owner, XPatternRequest& request);

    void OnInitDialog(WPARAM focus, LPARAM parameter) override;
    void OnControlCommand(HWND control, int id, int notification) override;
    void OnTimer(WPARAM id, LPARAM callback) override;
    void OnDestroy() override;
    // Refuses values that cannot be made, naming the field and selecting it.
    void OnOK() override;

    // The fields as the dialog shows them now.
    void ReadFields(XKMPatternFields& fields) const;
    // Makes the tile of the values shown and puts it into the preview.
    void UpdatePreview();

    WImagePreview* Preview() const { return preview; }
    const XImage& Tile() const { return tile; }

  private:
    void FillLists();
    void ShowFields(const XKMPatternFields& fields);
    // Enables the fields the kind and the gradation check use.
    void UpdateEnabling(const XKMPatternFields& fields);
    // The report line for the values, or what to correct.
    void UpdateReport(const XKMPatternFields& fields);
    void MakePreview();
    // Largest zoom step of the table, at most 100 %, that shows a few
    // periods of the tile.
    int32_t FittingStep() const;

    XKMPatternFields& values;
    XPatternRequest accepted;
    XImage tile;                       // shown by the preview; outlives it
    WImagePreview* preview = nullptr;  // a child window; deleted with it
    bool ready = false;                // the fields are filled; changes come from the user
};

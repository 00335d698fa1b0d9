#pragma once

#include <cstdint>

#include "app/XKMPatternForm.h"
#include "app/XKMToneOpener.h"
#include "framework/XCommand.h"
#include "imaging/XImage.h"
#include "tonefile/XString.h"

class XFile;
class XImageDecoder;
class XImagePreview;

// The application's command handler. It owns the tone settings document (the
// tone image, the thumbnail, their resolution, the default output name and
// the values that disabled fields keep) and carries out the numbered commands
// of the main window on it, reaching the fields only through the interface.
class XKMCommand : public XCommand {
  public:
    // Field forms of the density controls.
    enum DensityForm { kNoDensity = 0, kSingleDensity = 1, kDensityRange = 2 };
    // The highest line count the line count field passes, as a tone data
    // file holds it.
    static constexpr double kMostLineCount = 1000.0;

    // A tone image made by the program itself (command km::kAdoptTone): the
    // handler takes the image's pixels over, leaving it empty, and treats
    // it as an imported tone image of that resolution whose default output
    // name is the given one.
    struct Adoption {
        XImage* image;       // emptied by the command
        int32_t resolution;  // dots per inch
        XString name;        // default output name, e.g. screen-60L-45d-30p.tdt
        // A thumbnail cut from it is centred on its middle (a gradation).
        bool centredCut = false;
    };

    XKMCommand();
    ~XKMCommand() override;

    // The field rules: each saves the value of a field that is still enabled,
    // switches the controls and shows the saved or a neutral value.
    void SetLineCountEnabled(bool on);
    void SetNameEnabled(bool on);
    void SetDensityFields(int form);
    void SetSizeEnabled(bool on);
    // Recomputes the derived tone name shown in its field.
    void UpdateToneName();
    // Checks and normalises the field texts; throws the application error of
    // the first field that fails.
    void Validate();
    // The size text of the current tone image at the given resolution.
    void MakeSizeText(int32_t resolution, XString& text) const;
    static void MakeSizeText(int32_t width, int32_t height, int32_t resolution, XString& text);
    // Dots per inch from a bitmap's pixels per metre.
    static int32_t ResolutionFromPixelsPerMetre(int32_t pixelsPerMetre);
    // The density items' 16.16 fraction of a whole percent.
    static int32_t DensityFixed(int32_t percent);
    // The cell pitch item (pixels per screen line, 16.16) of a resolution
    // and a line count read from its field.
    static int32_t CellPitch(int32_t resolution, double lineCount);
    // The output name proposed for an imported file name: its extension
    // replaced by ".tdt".
    static void MakeDefaultFileName(const XString& importedName, XString& name);
    // Reads a bitmap or PNG file into the image (the tone image or the thumbnail) after
    // checking it; returns its resolution. A file refused by the check
    // changes nothing; a read that fails later leaves the image empty and
    // its preview (and for the tone image the size text) showing none.
    int32_t LoadImage(XImage& image, XFile& file, bool isThumbnail);
    // Writes the whole document as a tone data file.
    void WriteToneData(XFile& file);

    // The preferences file, created with its folders when missing; owned by
    // the caller.
    static XFile* OpenPreferencesFile();
    void LoadPreferences(XFile& file);
    void SavePreferences(XFile& file);

    const XImage& ToneImage() const { return toneImage; }
    const XImage& Thumbnail() const { return thumbnail; }
    int32_t Resolution() const { return resolution; }
    const XString& DefaultFileName() const { return defaultFileName; }
    // What the last tone data file opened will not be written as it was.
    const std::vector<XKMOpenedTone::Change>& OpenedChanges() const { return openedChanges; }
    // True when the thumbnail is the catalogue cut of the tone image, cut
    // again whenever the tone image is replaced.
    bool ThumbnailIsCut() const { return thumbnailCut; }
    // The tone pattern dialog's last values, kept with the preferences.
    XKMPatternFields& PatternFields() { return patternFields; }

  protected:
    // Fills the lists, runs the field rules once and loads the preferences.
    void OnAttach() override;
    // Carries out one command; errors are shown under the title "错误".
    void DoCommand(int32_t id, void* argument) override;
    // Takes the tone image as one of the given resolution (dots per inch)
    // instead of the one its file gave, size text included.
    void SetToneResolution(int32_t dotsPerInch);

  private:
    void Run(int32_t id, void* argument);
    void ExpressionChanged();
    void ImageKindChanged();
    void DensityToChanged();
    void ScaleListChanged();
    void PreviewScaleChanged();
    // The checks of an import, before anything changes: throws the
    // refusal (also for a file no decoder reads, null), else returns the
    // file's horizontal pixels per metre.
    int32_t CheckImage(XImageDecoder* decoder, bool isThumbnail);
    // Replaces the image's pixels under a progress display; a failure
    // leaves it empty.
    void ReadImage(XImage& image, XImageDecoder& decoder);
    // Takes the image out of its preview, and for the tone image resets the
    // resolution and the size text, before its pixels are replaced.
    void ReleaseImage(const XImage& image);
    void ImportTone(XFile& file);
    // Replaces the whole document by a tone data file's, as one step.
    void OpenTone(XFile& file);
    void ImportThumbnail(XFile& file);
    void AdoptTone(Adoption& adoption);
    // The thumbnail becomes the catalogue cut of the tone image.
    void CutThumbnail();
    // Around a change of the tone image: the preview and size text let go
    // of the old one, then show the new one at its resolution.
    void HideTone();
    void ShowTone();
    void Generate(XFile& target);
    // Commands 10110 and 10120 on the preferences file.
    void LoadPreferencesFile();
    void SavePreferencesFile();
    void ResetSavedValues();
    XImagePreview* Preview(int32_t id);
    // Validates one density field.
    void ValidateDensity(int32_t id);

    int32_t resolution = 0;
    XString defaultFileName;
    XImage toneImage;
    XImage thumbnail;
    XString savedLineCount;
    XString savedName;
    XString savedDensityFrom;
    XString savedDensityTo;
    bool savedRepeat = false;
    int32_t savedSize = 3;
    XKMPatternFields patternFields;
    std::vector<XKMOpenedTone::Change> openedChanges;
    bool thumbnailCut = false;
    bool centredCut = false;  // cuts of this tone image take its middle
};

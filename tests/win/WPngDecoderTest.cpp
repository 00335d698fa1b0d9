#include <gtest/gtest.h>

#include <memory>

#include "PngSamples.h"
#include "TestSupport.h"
#include "tonefile/XFile.h"
#include "tonefile/XPngRowDecoder.h"
#include "tonefile/wic/WPngDecoder.h"

namespace {

// Sets the frame budget for one test and puts the one before back.
class StFrameBudget {
  public:
    explicit StFrameBudget(int64_t bytes) : before(WPngDecoder::SetFrameBudget(bytes)) {}
    StFrameBudget(const StFrameBudget&) = delete;
    StFrameBudget& operator=(const StFrameBudget&) = delete;
    ~StFrameBudget() { WPngDecoder::SetFrameBudget(before); }

  private:
    int64_t before;
};

bool MakesStreamingDecoder(const char* sample) {
    std::unique_ptr<XFile> file(NewFile(SourcePath(std::string("tests/data/png/") + sample)));
    std::unique_ptr<XImageDecoder> decoder(WPngDecoder::Make(*file));
    return dynamic_cast<XPngRowDecoder*>(decoder.get()) != nullptr;
}

// Small files stay with WIC; over the budget the installed factory hands
// every sample to the streaming decoder, which gives the same ink and
// refuses the same files.
TEST(WPngDecoder, FramesOverTheBudgetAreStreamedWithTheSameInk) {
    EXPECT_FALSE(MakesStreamingDecoder("valid/rgb8-37x5.png"));
    StFrameBudget budget(0);
    EXPECT_TRUE(MakesStreamingDecoder("valid/rgb8-37x5.png"));
    EXPECT_TRUE(MakesStreamingDecoder("valid/grey1-1x4.png"));
    ExpectValidPngSamples(&WPngDecoder::Make);
    ExpectMalformedPngSamplesRefused(&WPngDecoder::Make);
}

// The frame WIC would hold: the file's own pixel size, RGBA for grey with
// alpha and colour-keyed files, counted without overflow at the largest
// sizes.
TEST(WPngDecoder, TheFrameIsSizedAsWicHoldsIt) {
    XPngHeader header;
    header.width = 30000;
    header.height = 30000;
    struct Case {
        uint8_t colourType;
        int32_t depth;
        bool key;
        int64_t bytes;
    };
    const Case cases[] = {
        {XPngHeader::kGrey, 1, false, 3750LL * 30000},
        {XPngHeader::kGrey, 8, false, 900000000LL},
        {XPngHeader::kGrey, 8, true, 3600000000LL},
        {XPngHeader::kRgb, 8, false, 2700000000LL},
        {XPngHeader::kGreyAlpha, 16, false, 7200000000LL},
        {XPngHeader::kIndexed, 4, false, 450000000LL},
    };
    for (const Case& c : cases) {
        header.colourType = c.colourType;
        header.depth = c.depth;
        header.hasKey = c.key;
        EXPECT_EQ(WPngDecoder::FrameBytes(header), c.bytes);
    }
}

}  // namespace

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/XError.h"
#include "tonefile/XImageDecoder.h"

// The sample PNG files come from scripts/make-png-samples.py: every file in
// tests/data/png/valid has beside it the ink it must give (NAME.ink, top row
// first) and its resolution (NAME.dpi); every file in malformed/ must be
// refused. These check them with the PNG decoders a factory makes (null: the installed one), so
// that each decoder of each platform meets the same expectations.

// What an import reads of an image file, step by step as the import asks.
struct Decoded {
    bool made = false;  // a decoder for the format
    bool header = false;
    bool checked = false;
    // Why the file was refused: kNotImage without a decoder, else the
    // decoder's reason; kNoReason when it was read.
    XError::Reason why = XError::kNoReason;
    int32_t width = 0, height = 0, pixelsPerMetre = 0, steps = 0, taken = 0;
    std::vector<uint8_t> ink;  // top row first; empty when ReadInk failed
};

// Reads the file at the path with the factory's decoder if it is a PNG file
// (null: the installed decoders), stopping at the first refusal.
Decoded DecodeImage(XImageDecoder::Factory factory, const std::string& path);

// Every valid sample gives its ink and resolution, taking the steps it
// announced.
void ExpectValidPngSamples(XImageDecoder::Factory factory);

// Every malformed sample fails the check before any pixel, for the reason
// its row of the table gives, and the decoder survives reading it anyway.
void ExpectMalformedPngSamplesRefused(XImageDecoder::Factory factory);

// The four functions that the document editor calls in its export plug-in. They are plain C
// functions, found by name; nothing crosses them as an exception.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Entry 1: braille from a kana document. 1 when the converter was started and has ended, else 0.
int NdmExport2(void* window, void* unused, const char* documentPath);
// Entry 0: the kana document of a document. 1 when Yomikit was started and has ended, else 0.
int NdmExport(void* window, void* unused, const char* documentPath);
// The display name (Windows-31J, with its NUL) and the icon (a 16 x 16 XPM picture, 16 colours) of
// entry 0 or 1; 1 for those, 0 (and nothing written) for any other index.
int NdmExportDesctiption(int index, char* name, void* unused, const char* const** icon);
// An integer option of an entry: "SaveAfter" of entry 1 is 1, everything else its default.
int NdmExportOptionInt(int index, const char* optionName, int defaultValue);

#ifdef __cplusplus
}
#endif

// The manifest's fields that are more than numbers and bytes: a picture written as a Windows
// bitmap file, and the id of another resource of the manifest named by its name.
#pragma once

#include <string>

#include "tools/mrxdata/manifest.h"
#include "tools/writers/byte_writer.h"

// "bmp=PICTURE": the picture words (tools/mrxdata/picture_words.h) as a 24-bit bitmap file;
// false with the reason.
bool AppendBitmapField(const std::string& value, const std::string& folder, ByteWriter* out, std::string* why);
// "id=NAME": four bytes kept for the id, remembered in the resource to be filled in once every
// resource is read.
void AppendNameRef(const std::string& name, ByteWriter* out, ManifestResource* r);
// Fills in every named id; false with the line and the reason when a name names no resource or
// more than one.
bool ResolveNameRefs(Manifest* m, std::string* error);

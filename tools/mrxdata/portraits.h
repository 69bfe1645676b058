// Portraits of types for the command panel's icons: a unit, building or static of the archive
// drawn by the game's own object renderer, lit, on a plain backdrop, in player 0's colour where
// its meshes take the player colour, seen from the front and above and framed to fill the
// picture. The manifest's bitmaps name them among their pictures (tools/mrxdata/picture_words.h):
//
//     bmp="portrait Mutant"            a 24 x 24 portrait of the type named "Mutant"
//     bmp="disabled portrait Mutant"   its disabled state, and "lit portrait ..." its highlight
//
// The types come from the archive being built: the builder writes the archive once with plain
// backdrops where portraits go, draws each portrait from that archive, and writes it again with
// them (tools/mrxdata/kdf_command.cpp). The drawing is four times the size, averaged down, so the
// edges are smooth; the same archive always gives the same pixels.
#pragma once

#include <map>
#include <set>
#include <string>

#include "tools/writers/images.h"

constexpr int kPortraitSide = 24;

// The pictures that "portrait" words take while a PortraitSet is in use; without one, and for a
// name it has not drawn, a plain backdrop.
class PortraitSet {
public:
    PortraitSet();
    ~PortraitSet();
    PortraitSet(const PortraitSet&) = delete;
    PortraitSet& operator=(const PortraitSet&) = delete;

    // The names asked for while it was in use.
    const std::set<std::string>& Asked() const { return asked_; }
    // Draws each name asked for from the archive at `base`; false with the reason (a name that
    // is no unit, building or static type of it, or no display to draw on).
    bool Draw(const std::string& base, std::string* why);

    // The picture words' question.
    static Picture Portrait(const std::string& type);

private:
    std::set<std::string> asked_;
    std::map<std::string, Picture> drawn_;
    PortraitSet* outer_;
};

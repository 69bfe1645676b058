// The subcommands of mrxdata, the project's data builder.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// "mrxdata kdf MANIFEST OUTBASE": builds OUTBASE.DIX and OUTBASE.KDF from the manifest.
int RunKdfCommand(const std::string& manifest, const std::string& outBase, std::ostream& out,
                  std::ostream& err);
// "mrxdata list BASE": opens the archive with the game's reader and prints one line per
// resource in index order: kind, id, name and size (the bytes to the next higher record offset
// or to the end of the data file). Non-zero, with the reader's error, on a bad archive.
int RunListCommand(const std::string& base, std::ostream& out, std::ostream& err);
// "mrxdata model DESCRIPTION OUT": builds the object file OUT from a model description.
int RunModelCommand(const std::string& description, const std::string& out, std::ostream& os,
                    std::ostream& err);
// "mrxdata show OBJECTFILE": loads the object file with the game's reader and prints its
// textures, frame tree, tracks and meshes. Non-zero, with the step the reader failed at, on a
// bad file.
int RunShowCommand(const std::string& path, std::ostream& out, std::ostream& err);
// "mrxdata da BASE NAME": loads the DA effect of that name from the archive with the game's
// reader and prints its numbers and its frames (time, size, texture, levels, stage, colour key).
// Non-zero when the archive, the name or the load fails.
int RunDACommand(const std::string& base, const std::string& name, std::ostream& out, std::ostream& err);
// "mrxdata sound BASE NAME": loads the sound of that name from the archive with the game's reader
// (on the host's DirectSound object) and prints its channels, rate, bits, data bytes and length
// in seconds. Non-zero when the archive, the name or the load fails.
int RunSoundCommand(const std::string& base, const std::string& name, std::ostream& out, std::ostream& err);
// "mrxdata explosion BASE NAME": loads the explosion type of that name from the archive with the
// game's reader and prints its flags, the DA and the sound its ids name, its damage, particle
// kinds and waves, and the lifetime, radius and air speed it uses. Non-zero when the archive, the
// name or the load fails.
int RunExplosionCommand(const std::string& base, const std::string& name, std::ostream& out, std::ostream& err);
// The whole command line (without the program name); the exit status.
int RunMrxdata(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

/*
 * Picks the command by its first word and the count of words, and turns the outcome into the exit
 * status. Dispatch tries the forms in order and runs the first that fits; the helpers that parse
 * options answer -1 for words they do not take, which sends Dispatch on to the usage text and
 * status 2. RunMrxdata wraps it all, so that running out of memory in a command ends with a
 * message and status 1.
 */
#include "tools/mrxdata/commands.h"

#include <new>

namespace {

// Dispatch does not read this text, so a form added or changed there has to be changed here by
// hand as well.
void Usage(std::ostream& err) {
    err << "usage: mrxdata kdf MANIFEST OUTBASE   build OUTBASE.DIX and OUTBASE.KDF from a manifest\n"
           "       mrxdata list BASE              list the resources of BASE.DIX and BASE.KDF\n"
           "       mrxdata model DESCRIPTION OUT  build the object file OUT from a model description\n"
           "       mrxdata show OBJECTFILE        show what an object file holds\n"
           "       mrxdata da BASE NAME           show the DA effect NAME of BASE.DIX and BASE.KDF\n"
           "       mrxdata sound BASE NAME        show the sound NAME of BASE.DIX and BASE.KDF\n"
           "       mrxdata explosion BASE NAME    show the explosion type NAME of BASE.DIX and BASE.KDF\n"
           "       mrxdata projectile BASE NAME   show the projectile type NAME of BASE.DIX and BASE.KDF\n"
           "       mrxdata weapon BASE NAME       show the weapon type NAME of BASE.DIX and BASE.KDF\n"
           "       mrxdata terrain DESCRIPTION OUT [--manifest MANIFEST]\n"
           "                                      build the terrain entry OUT from a terrain description\n"
           "       mrxdata show BASE NAME [--export NAME] [--render FILE [--camera X Y Z FX FY FZ]\n"
           "           [--size WxH] [--fov 45|60] [--sky R G B] [--vision X Z SEEN EXPLORED]\n"
           "           [--spot X Y Z R G B RADIUS FLAGS]... [--frames N] [--step SECONDS] [--set KEY=VALUE]...]\n"
           "                                      show, export and draw the terrain NAME of BASE.DIX and BASE.KDF\n"
           "       mrxdata type BASE NAME         show the unit, building or spell type NAME of BASE.DIX and BASE.KDF\n"
           "       mrxdata campath DESCRIPTION OUT --archive BASE\n"
           "                                      build the camera path OUT over a terrain of BASE\n"
           "       mrxdata level SOURCE OUT --archive BASE [--campath FILE]\n"
           "                                      build the level file OUT from a level source\n"
           "       mrxdata build SOURCES OUT      build the whole install tree OUT from the sources\n"
           "       mrxdata check INSTALL          check an install tree with the game's readers\n"
           "       mrxdata buttons BASE [--sheet FILE.png]\n"
           "                                      list the button definitions, or draw them\n"
           "       mrxdata qsv INSTALL NAME [--resave NAME2]\n"
           "                                      show the level file NAME as the game loads it, and save it back\n";
}

// Takes three words, or five with "--manifest" as the fourth; without it the manifest's name goes
// on empty. The -1 makes Dispatch print the usage.
int RunTerrain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string manifest;
    if (args.size() == 5 && args[3] == "--manifest")
        manifest = args[4];
    else if (args.size() != 3)
        return -1;
    return RunTerrainCommand(args[1], args[2], manifest, out, err);
}

// Needs at least three words, which Dispatch checks: begin() + 3 would otherwise lie past the end.
// With exactly three, the option parser gets an empty list.
int RunTerrainShow(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    TerrainShowOptions options;
    std::string why;
    if (!ParseTerrainShowOptions(std::vector<std::string>(args.begin() + 3, args.end()), &options, &why)) {
        // The reason is printed here because -1 carries none; the usage text then follows it.
        err << "mrxdata show: " << why << "\n";
        return -1;
    }
    return RunTerrainShowCommand(args[1], args[2], options, out, err);
}

// "campath" and "level" take the archive and, for a level, the camera path after their two words.
int RunSourceCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string archive, campath;
    // Options come in pairs from the fourth word on. For "level SRC OUT --archive B --campath F",
    // i = 3 takes B, i = 5 takes F and i = 7 ends the loop. An option given twice keeps its last
    // value, and "--campath" after "campath" is refused.
    for (size_t i = 3; i < args.size(); i += 2) {
        // An option at the end without its value; reading args[i + 1] would run past the list.
        if (i + 1 >= args.size()) return -1;
        if (args[i] == "--archive")
            archive = args[i + 1];
        else if (args[i] == "--campath" && args[0] == "level")
            campath = args[i + 1];
        else
            return -1;
    }
    // The archive is required by both commands, the camera path by neither: a level without one
    // passes an empty name on.
    if (archive.empty()) return -1;
    if (args[0] == "campath") return RunCampathCommand(args[1], args[2], archive, out, err);
    return RunLevelCommand(args[1], args[2], archive, campath, out, err);
}

// Each test checks the count before it reads a word, so an empty list touches no element and falls
// through to the usage.
int Dispatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() == 3 && args[0] == "kdf") return RunKdfCommand(args[1], args[2], out, err);
    if (args.size() == 2 && args[0] == "list") return RunListCommand(args[1], out, err);
    if (args.size() == 3 && args[0] == "model") return RunModelCommand(args[1], args[2], out, err);
    if (args.size() == 2 && args[0] == "show") return RunShowCommand(args[1], out, err);
    if (args.size() == 3 && args[0] == "da") return RunDACommand(args[1], args[2], out, err);
    if (args.size() == 3 && args[0] == "sound") return RunSoundCommand(args[1], args[2], out, err);
    if (args.size() == 3 && args[0] == "explosion") return RunExplosionCommand(args[1], args[2], out, err);
    if (args.size() == 3 && args[0] == "projectile") return RunProjectileCommand(args[1], args[2], out, err);
    if (args.size() == 3 && args[0] == "weapon") return RunWeaponCommand(args[1], args[2], out, err);
    // -1 means that no command has run yet. A status of 0 or above is final, so the commands
    // behind these helpers must not return a negative one, or the search would go on after they
    // ran.
    int status = -1;
    if (!args.empty() && args[0] == "terrain") status = RunTerrain(args, out, err);
    // "show" with two words has returned above as the object file's form; three or more words mean
    // a terrain in an archive.
    if (args.size() >= 3 && args[0] == "show") status = RunTerrainShow(args, out, err);
    if (status >= 0) return status;
    if (args.size() == 3 && args[0] == "type") return RunTypeCommand(args[1], args[2], out, err);
    // Five words are the command, its source, its output and "--archive BASE", so RunSourceCommand
    // can read args[1] and args[2] unchecked.
    if (args.size() >= 5 && (args[0] == "campath" || args[0] == "level")) status = RunSourceCommand(args, out, err);
    if (status >= 0) return status;
    if (args.size() == 3 && args[0] == "build") return RunBuildCommand(args[1], args[2], out, err);
    if (args.size() == 2 && args[0] == "check") return RunCheckCommand(args[1], out, err);
    if (args.size() == 2 && args[0] == "buttons") return RunButtonsCommand(args[1], "", out, err);
    if (args.size() == 4 && args[0] == "buttons" && args[2] == "--sheet") return RunButtonsCommand(args[1], args[3], out, err);
    if (args.size() == 3 && args[0] == "qsv") return RunQsvCommand(args[1], args[2], "", out, err);
    if (args.size() == 5 && args[0] == "qsv" && args[3] == "--resave") return RunQsvCommand(args[1], args[2], args[4], out, err);
    // Reached by unknown words and by wrong counts alike: "kdf MANIFEST" without OUTBASE fits no
    // line above and ends here.
    Usage(err);
    return 2;
}

}  // namespace

// The list starts at the command's word, without the program's name. Only std::bad_alloc is
// caught; another exception passes to the caller.
int RunMrxdata(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    try {
        return Dispatch(args, out, err);
    } catch (const std::bad_alloc&) {
        // Nothing was renamed into place: every output is written under a temporary name first.
        err << "mrxdata: out of memory\n";
        return 1;
    }
}

/*
 * Exercises the host file layer through two doors: C-style streams (fopen, fputs, fgets) and
 * Win32-style handles with mappings. A Harness comes first in each test and gives it a folder,
 * against which relative names are resolved. Files are prepared and inspected with h.WriteFile and
 * h.ReadFile, which show the raw bytes, so line-end translation in a stream becomes visible.
 * Failures are provoked by calling ArmFault with the name of a call just before the code that
 * should fail.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "host/files.h"
#include "host/testkit/testkit.h"

using host::testkit::Harness;

TEST(Files, PathsResolveWithoutRegardToCaseAndWithBackslashes) {
    Harness h;
    h.WriteFile("Data/KDF/MrxDemo.DIX", "x");
    // Each part of the path takes the spelling found on disk and backslashes turn into slashes; a
    // relative name stays relative.
    EXPECT_EQ(host::ResolvePath("data\\kdf\\MRXDEMO.dix"), "Data/KDF/MrxDemo.DIX");
    EXPECT_EQ(host::ResolvePath((h.Dir() + "\\DATA\\kdf\\mrxdemo.DIX").c_str()),
              h.Dir() + "/Data/KDF/MrxDemo.DIX");
    // A name that does not exist keeps its spelling below the last existing folder.
    EXPECT_EQ(host::ResolvePath("DATA\\Kdf\\New.QSV"), "Data/KDF/New.QSV");
}

TEST(Files, TextStreamsWriteCrLfAndReadEitherLineEnd) {
    Harness h;
    host::FILE* f = host::fopen("t.txt", "wt");
    ASSERT_NE(f, nullptr);
    host::fprintf(f, "one\ntwo %d\n", 2);
    host::fputs("three", f);
    ASSERT_EQ(host::fclose(f), 0);
    // Only the written "\n" grows to "\r\n"; the unfinished last line "three" gets no line end
    // added.
    EXPECT_EQ(h.ReadFile("t.txt"), "one\r\ntwo 2\r\nthree");

    h.WriteFile("mixed.txt", "a\r\nb\nc");
    f = host::fopen("MIXED.TXT", "rt");
    ASSERT_NE(f, nullptr);
    // Sixteen bytes hold the longest line with its terminator, so one fgets call returns one whole
    // line.
    char line[16];
    std::vector<std::string> lines;
    while (host::fgets(line, sizeof line, f))
        lines.emplace_back(line);
    host::fclose(f);
    // "\r\n" is folded to "\n", a bare "\n" passes unchanged, and the last line comes back without
    // a line end.
    EXPECT_EQ(lines, (std::vector<std::string>{"a\n", "b\n", "c"}));
}

TEST(Files, BinaryStreamsKeepTheBytes) {
    Harness h;
    host::FILE* f = host::fopen("b.bin", "wb");
    ASSERT_NE(f, nullptr);
    // Text translation would change the line ends here, and string handling would stop at the
    // final zero, so lengths are passed explicitly.
    const char bytes[] = {'a', '\n', '\r', '\n', 0};
    host::fwrite(bytes, 1, sizeof bytes, f);
    host::fclose(f);
    EXPECT_EQ(h.ReadFile("b.bin"), std::string(bytes, sizeof bytes));
}

TEST(Files, AWriteStreamReplacesItsTargetOnlyWhenClosed) {
    Harness h;
    h.WriteFile("save.qsv", "old");
    host::FILE* f = host::fopen("save.qsv", "wb");
    ASSERT_NE(f, nullptr);
    host::fputs("new", f);
    host::fflush(f);
    // Even a flush must not expose the new bytes under the target name; fclose makes the switch.
    EXPECT_EQ(h.ReadFile("save.qsv"), "old");
    host::fclose(f);
    EXPECT_EQ(h.ReadFile("save.qsv"), "new");
}

TEST(Files, AnAtomicWriteThatFailsHalfwayLeavesTheOldFileAndNoOther) {
    Harness h;
    h.WriteFile("shot.tga", "old");
    const std::string data(1000, 'x');
    host::ArmFault("AtomicWriteFile");
    EXPECT_FALSE(host::AtomicWriteFile("shot.tga", data.data(), data.size()));
    EXPECT_EQ(h.ReadFile("shot.tga"), "old");
    // Counts names that begin with "shot.tga", so a leftover such as the target name plus a suffix
    // would raise the result to 2.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(h.Dir()))
        files += e.path().filename().string().rfind("shot.tga", 0) == 0;
    EXPECT_EQ(files, 1);
    // The armed fault was used up by the first call, so the same write now succeeds.
    EXPECT_TRUE(host::AtomicWriteFile("shot.tga", data.data(), data.size()));
    EXPECT_EQ(h.ReadFile("shot.tga"), data);
}

TEST(Files, AppendStreamsAddToTheEnd) {
    Harness h;
    h.WriteFile("log.txt", "a\r\n");
    host::FILE* f = host::fopen("log.txt", "at+");
    ASSERT_NE(f, nullptr);
    host::fputs("b\n", f);
    host::fclose(f);
    EXPECT_EQ(h.ReadFile("log.txt"), "a\r\nb\r\n");
}

TEST(Files, ADirectoryIsNoFile) {
    Harness h;
    // Writing dir/x also brings the folder dir into being.
    h.WriteFile("dir/x", "");
    EXPECT_EQ(host::fopen("dir", "rt"), nullptr);
    EXPECT_EQ(host::fopen("dir", "wt"), nullptr);
    EXPECT_EQ(host::fopen("dir", "at+"), nullptr);
    EXPECT_EQ(host::CreateFileA("dir", host::GENERIC_READ, 0, nullptr, host::OPEN_EXISTING, 0, nullptr),
              host::INVALID_HANDLE_VALUE);
}

TEST(Files, MappingsCoverTheWholeFileAndRefuseAnEmptyOne) {
    Harness h;
    h.WriteFile("data.kdf", "0123456789");
    h.WriteFile("empty.kdf", "");
    using namespace host;
    HANDLE f = CreateFileA("DATA.KDF", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_FLAG_RANDOM_ACCESS, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileSize(f, nullptr), 10u);
    HANDLE m = CreateFileMappingA(f, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(m, nullptr);
    // A length of 0 maps through to the end of the file.
    auto* view = static_cast<const char*>(MapViewOfFile(m, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(std::string(view, 10), "0123456789");
    // Filled beforehand so that bytes a short read leaves alone can be recognised.
    char buf[4] = {'x', 'x', 'x', 'x'};
    DWORD got = 0;
    // From offset 8 of 10 only two bytes remain: ReadFile still succeeds, reports 2 and leaves the
    // last two 'x' in place.
    EXPECT_EQ(SetFilePointer(f, 8, nullptr, FILE_BEGIN), 8u);
    EXPECT_TRUE(ReadFile(f, buf, 4, &got, nullptr));
    EXPECT_EQ(got, 2u);
    EXPECT_EQ(std::string(buf, 4), "89xx");
    EXPECT_TRUE(UnmapViewOfFile(view));
    EXPECT_TRUE(CloseHandle(m));
    EXPECT_TRUE(CloseHandle(f));

    HANDLE e = CreateFileA("empty.kdf", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(e, INVALID_HANDLE_VALUE);
    // Opening an empty file works; the mapping step is the one that fails, with null rather than
    // INVALID_HANDLE_VALUE.
    EXPECT_EQ(CreateFileMappingA(e, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
    CloseHandle(e);
}

TEST(Files, FaultPointsMakeTheOpeningStepsFail) {
    Harness h;
    h.WriteFile("data.kdf", "0123456789");
    using namespace host;
    // Armed before the open, yet CreateFileA succeeds, because a fault point applies to the call
    // it names.
    ArmFault("CreateFileMappingA");
    HANDLE f = CreateFileA("data.kdf", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    EXPECT_EQ(CreateFileMappingA(f, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
    // The point fails once, then the call works again.
    HANDLE m = CreateFileMappingA(f, nullptr, PAGE_READONLY, 0, 0, nullptr);
    EXPECT_NE(m, nullptr);
    CloseHandle(m);
    CloseHandle(f);
    ArmFault("CreateFileA");
    EXPECT_EQ(CreateFileA("data.kdf", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
}

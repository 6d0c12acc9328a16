// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/flow.h"
#include "frame/startup.h"
#include "platform/platform.h"
#include "platform/web/keys.h"
#include "platform/web/query.h"
#include "platform/web/storage.h"
#include "save_load_rig.h"

namespace zarkoven::web {
namespace {

// Checks the browser front end's parts without a browser: key names, pad buttons, the query
// string, Base64, and the save file kept as text in the page's storage. The first tests are tables
// that feed one input per row to a function and compare its answer. The later ones lay
// StorageFiles over an in-memory storage and put both under a real Game, whose menus are driven by
// scripted keys; they judge the messages on screen and the text left in the storage. Errors are
// set on that storage beforehand, and its counters show how much was copied out or stored.
TEST(WebKeys, PressesBecomeTheKeyStringsOfTheOtherFrontEnds) {
  struct Case {
    std::string key;
    unsigned modifiers;
    std::optional<std::string> expected;
  };
  // Modifiers count differently by key: Ctrl leaves an arrow as it is but turns a letter into its
  // place in the alphabet, whatever its case, so S is the 19th letter and gives 0x13. Alt or Meta
  // takes the key from the game altogether. F1 to F10 have consecutive scan codes, hence f1 + 9
  // for F10, while F12 has a code of its own.
  const Case cases[] = {
      {"ArrowUp", 0, keys::up},
      {"ArrowDown", kShift, keys::down},
      {"ArrowLeft", kCtrl, keys::left},
      {"ArrowRight", 0, keys::right},
      {"Enter", 0, keys::enter},
      {"Escape", 0, keys::escape},
      {" ", 0, keys::space},
      {"Backspace", 0, std::string("\b")},
      {"Home", 0, keys::extended(scan::home)},
      {"PageDown", 0, keys::extended(scan::pageDown)},
      {"Delete", 0, keys::extended(scan::del)},
      {"Clear", 0, keys::extended(scan::centre)},
      {"F1", 0, keys::extended(scan::f1)},
      {"F10", 0, keys::extended(scan::f1 + 9)},
      {"F12", 0, keys::extended(scan::f12)},
      {"a", 0, std::string("a")},
      {"Z", kShift, std::string("Z")},
      {"7", 0, std::string("7")},
      {"é", 0, std::string("\x82")},
      {"Ç", kShift, std::string("\x80")},
      {"ã", 0, keys::unknown},
      {"€", 0, keys::unknown},
      {"c", kCtrl, std::string("\x03")},
      {"S", kCtrl | kShift, std::string("\x13")},
      // What the page leaves to the browser.
      {"Shift", kShift, std::nullopt},
      {"Control", kCtrl, std::nullopt},
      {"Tab", 0, std::nullopt},
      {"Dead", 0, std::nullopt},
      {"Unidentified", 0, std::nullopt},
      {"F11", 0, std::nullopt},
      {"F13", 0, std::nullopt},
      {"ArrowLeft", kAlt, std::nullopt},
      {"r", kMeta, std::nullopt},
      {"1", kCtrl, std::nullopt},
      {"", 0, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(keyOfPress(c.key, c.modifiers), c.expected) << c.key << " " << c.modifiers;
  }
}

TEST(WebKeys, F11AndAltEnterSwitchFullScreenAndAreNoGameKey) {
  EXPECT_TRUE(togglesFullScreen("F11", 0));
  EXPECT_TRUE(togglesFullScreen("F11", kShift));
  EXPECT_TRUE(togglesFullScreen("Enter", kAlt));
  EXPECT_FALSE(togglesFullScreen("Enter", 0));
  EXPECT_FALSE(togglesFullScreen("F11", kMeta));
  EXPECT_FALSE(togglesFullScreen("F1", 0));
  // The switch must not also reach the game as an Enter, which would choose whatever the cursor
  // stands on. The table above holds the same rule for F11.
  EXPECT_EQ(keyOfPress("Enter", kAlt), std::nullopt);
}

TEST(WebQuery, TheQueryStringIsTheCommandLineAndMayFixTheSeed) {
  struct Case {
    std::string query;
    std::string text;
    std::optional<std::uint32_t> seed;
  };
  // One leading question mark goes, a plus sign or %20 becomes a space, and an escape that is not
  // two hex digits stays as typed, as %zz and the cut %4 do. The seed is read in any case, even at
  // the end of a longer word, and stays in the text. 4294967295 is the largest 32-bit value; one
  // more gives no seed instead of wrapping round to 0.
  const Case cases[] = {
      {"", "", std::nullopt},
      {"?", "", std::nullopt},
      {"?-nointro%20-nosound", "-nointro -nosound", std::nullopt},
      {"-NoSound+-CRAZY", "-NoSound -CRAZY", std::nullopt},
      {"?seed=7%20-nointro", "seed=7 -nointro", 7},
      {"?-nointro&SEED=4294967295", "-nointro&SEED=4294967295", 4294967295u},
      {"?seed=4294967296", "seed=4294967296", std::nullopt},
      {"?seed=x7", "seed=x7", std::nullopt},
      {"?zarkoven_seed=12&x", "zarkoven_seed=12&x", 12},
      {"?op%C3%A7oes", "opçoes", std::nullopt},
      {"?op%c3%a7oes", "opçoes", std::nullopt},
      {"?-nointro%20-NOSOUND%21", "-nointro -NOSOUND!", std::nullopt},
      {"?100%25%zz%4", "100%%zz%4", std::nullopt},
  };
  for (const Case& c : cases) {
    const PageCommandLine line = commandLineOfQuery(c.query);
    EXPECT_EQ(line.text, c.text) << c.query;
    EXPECT_EQ(line.seed, c.seed) << c.query;
  }
}

TEST(WebQuery, OptionsCountAnywhereInTheQueryInAnyCase) {
  // The query takes the same way as a real command line: decoded first, then joined, then parsed.
  // The option is found inside x-NOINTROx, so it needs no spaces around it.
  const CommandLine line =
      parseCommandLine(commandLineText({commandLineOfQuery("?seed=3&x-NOINTROx+-Crazy").text}));
  EXPECT_FALSE(line.help);
  EXPECT_TRUE(line.options.noIntro);
  EXPECT_FALSE(line.options.noSound);
  EXPECT_TRUE(line.options.crazyMode);
  EXPECT_TRUE(parseCommandLine(commandLineText({commandLineOfQuery("?-HeLp").text})).help);
}

TEST(WebPad, TheStandardLayoutsButtonsTheGameReads) {
  const std::pair<int, std::optional<PadButton>> cases[] = {
      {0, PadButton::A},     {1, PadButton::B},      {2, std::nullopt},   {3, std::nullopt},
      {8, PadButton::Back},  {9, PadButton::Start},  {12, PadButton::Up}, {13, PadButton::Down},
      {14, PadButton::Left}, {15, PadButton::Right}, {16, std::nullopt},  {-1, std::nullopt}};
  // Indexes outside the layout, here 16 and -1, must give no button rather than a wrong one.
  for (const auto& [index, button] : cases) EXPECT_EQ(padButtonAt(index), button) << index;
}

// Copies by length and not up to a terminator, so a text padded with zero bytes keeps them all.
std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

TEST(WebStorage, Base64IsTheBrowsersOwn) {
  const std::pair<std::string, std::string> vectors[] = {{"", ""},
                                                         {"f", "Zg=="},
                                                         {"fo", "Zm8="},
                                                         {"foo", "Zm9v"},
                                                         {"foob", "Zm9vYg=="},
                                                         {"fooba", "Zm9vYmE="},
                                                         {"foobar", "Zm9vYmFy"}};
  for (const auto& [plain, encoded] : vectors) {
    EXPECT_EQ(encodeBase64(bytesOf(plain)), encoded);
    EXPECT_EQ(decodeBase64(encoded), bytesOf(plain)) << encoded;
  }
  std::vector<std::uint8_t> all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<std::uint8_t>(255 - i));
  // The sizes are 0, 43, 86, 129, 172 and 215, which leave remainders of 0, 1 and 2 when divided
  // by three, so each form of padding makes the round trip.
  for (std::size_t size = 0; size <= all.size(); size += 43) {
    const std::vector<std::uint8_t> part(all.begin(), all.begin() + size);
    EXPECT_EQ(decodeBase64(encodeBase64(part)), part) << size;
  }
  // These 24 bits split into the values 62, 63, 62 and 63, the two places where the standard
  // alphabet differs from the URL one.
  EXPECT_EQ(encodeBase64(std::vector<std::uint8_t>{0xFB, 0xFF, 0xBF}), "+/+/");
}

TEST(WebStorage, TextsNoEncoderWritesAreRefused) {
  // Besides wrong lengths, misplaced padding, white space and the URL alphabet, this refuses
  // leftover bits that are not zero. Zh== would decode to the same single byte as Zg==, since h is
  // 33 and g is 32 and only the top two of their six bits count. Taking both would give one file
  // two spellings.
  for (const std::string text : {"Zg=", "Zg", "Zg===", "Z===", "=Zg=", "Zg=a", "Zm9v Yg==",
                                 "Zm9v\nYg==", "Zh==", "Zm9=", "Zm-v", "Zm_v", "ZAé="}) {
    EXPECT_EQ(decodeBase64(text), std::nullopt) << text;
  }
}

// The browser's storage in memory; `getError` and `setError` make it blocked
// or full. `copied` counts the characters taken out of it.
struct MemoryStorage : TextStorage {
  // Gives the size without adding to the copied count, so a caller can turn down a value before
  // taking it. A missing key is ENOENT, which keeps it apart from an empty value of length 0.
  int length(const std::string& key, std::size_t& characters) override {
    if (getError) return getError;
    const auto it = values.find(key);
    if (it == values.end()) return ENOENT;
    characters = it->second.size();
    return 0;
  }
  int get(const std::string& key, std::string& value) override {
    if (getError) return getError;
    const auto it = values.find(key);
    if (it == values.end()) return ENOENT;
    value = it->second;
    copied += value.size();
    return 0;
  }
  int set(const std::string& key, const std::string& value) override {
    // A refused store leaves the old value and the count of sets as they were, so that count holds
    // successes only.
    if (setError) return setError;
    values[key] = value;
    ++sets;
    return 0;
  }
  std::map<std::string, std::string> values;
  int getError = 0;
  int setError = 0;
  int sets = 0;
  std::size_t copied = 0;
};

// The real save and load commands on the storage files, the other doubles
// those of the rig.
class StorageSaveLoad : public ::testing::Test {
 protected:
  StorageSaveLoad() {
    game.options.noIntro = true;
    game.options.noSound = true;
    startNewGame(game);
  }

  // A main-menu entry (5 SALVAR, 6 ABRIR), SIM, and a key for each message;
  // returns the messages shown, one per key the game waited for.
  std::vector<std::string> choose(int entry, int messages) {
    std::vector<std::string> shown;
    // Runs at each key the game asks for, so it catches the message rows just as the player would
    // see them while the game waits.
    rig.keys.onRead = [&](int) { shown.push_back(testing::messageRowsOf(game.console.screen())); };
    // With the cursor already on the entry, the first Enter chooses it and the second answers the
    // question; no arrow keys are needed.
    game.session.menuCursor = entry;
    rig.keys.type({keys::enter, keys::enter});
    for (int i = 0; i < messages; ++i) rig.keys.type(keys::space);
    try {
      runFlow(game, Step::MainMenu);
    } catch (const testing::ScriptExhausted&) {
    }
    // The question and the main menu around the messages.
    if (shown.size() < 3) return shown;
    // With one message the game reads four times: at the menu, the question, the message and the
    // menu again, where the script runs out and ends the flow. Dropping two in front and one
    // behind leaves the message. Fewer than three reads are returned whole above, as these bounds
    // would cross.
    return {shown.begin() + 2, shown.end() - 1};
  }

  // Uses at(), which throws when nothing was saved; the [] operator would add an empty entry and
  // upset the tests that expect an empty storage.
  std::string stored() const { return storage.values.at("ZARKOVEN.SAV"); }

  // The order of these members matters: each is built from those above it, the files from the
  // storage, the platform from the rig and the files, and the game from the platform.
  testing::Rig rig;
  MemoryStorage storage;
  StorageFiles files{storage};
  Platform platform = assemblePlatform(rig.frontEnd, rig.speaker, files, rig.clock, rig.random);
  Game game{platform};
};

TEST_F(StorageSaveLoad, ASaveIsItsRecordInBase64AndLoadsBack) {
  game.hero.money = 1234;
  game.hero.level = 3;
  game.hero.hp = 20;
  EXPECT_EQ(choose(5, 1), std::vector<std::string>{testing::kSavedMessage});
  SaveRecord record = saveRecordOf(game.hero);
  // The play time belongs to the game and not to the hero, so it has to be filled in before the
  // bytes can match.
  record.playTime = game.playTime();
  const SaveBytes bytes = encodeSaveRecord(record);
  EXPECT_EQ(stored(), encodeBase64(bytes));
  // 42 bytes are 14 groups of three, each written as four characters, so there is no padding.
  EXPECT_EQ(stored().size(), 56u);

  const HeroState saved = game.hero;
  // Spoils the hero after the save, so that the comparison below can hold only if the load
  // restored it.
  game.hero.money = 1;
  game.hero.hp = 3;
  EXPECT_EQ(choose(6, 1), std::vector<std::string>{testing::kLoadedMessage});
  EXPECT_EQ(game.hero, saved);
  EXPECT_EQ(stored(), encodeBase64(bytes));
}

TEST_F(StorageSaveLoad, TheLoadMakesEveryCheckOfTheFile) {
  // No save yet: what a disk shows for an empty one, and nothing is stored.
  EXPECT_EQ(choose(6, 1), std::vector<std::string>{testing::kInvalidMessage});
  EXPECT_TRUE(storage.values.empty());
  const HeroState before = game.hero;
  SaveBytes bytes = encodeSaveRecord(saveRecordOf(game.hero));
  const std::vector<std::uint8_t> whole(bytes.begin(), bytes.end());
  // One byte short, one byte long, no Base64, and last a record of the right length, 12 characters
  // and 30 zero bytes, so that its version text is what gets it refused.
  const std::pair<std::string, std::string> refused[] = {
      {encodeBase64(std::vector<std::uint8_t>(whole.begin(), whole.end() - 1)),
       testing::kInvalidMessage},
      {encodeBase64(std::vector<std::uint8_t>(43, 0)), testing::kInvalidMessage},
      {"not base64 at all", testing::kInvalidMessage},
      {encodeBase64(bytesOf("ZARKOVENV1.1" + std::string(30, '\0'))), testing::kVersionMessage},
  };
  for (const auto& [text, message] : refused) {
    storage.values["ZARKOVEN.SAV"] = text;
    EXPECT_EQ(choose(6, 1), std::vector<std::string>{message}) << text;
    EXPECT_EQ(game.hero, before);
    EXPECT_EQ(stored(), text);
  }
}

TEST_F(StorageSaveLoad, ASaveOverALongerFileLeavesTheRecordAlone) {
  storage.values["ZARKOVEN.SAV"] = encodeBase64(std::vector<std::uint8_t>(100, 0xEE));
  EXPECT_EQ(choose(5, 1), std::vector<std::string>{testing::kSavedMessage});
  EXPECT_EQ(decodeBase64(stored()).value().size(), kSaveRecordSize);
  // The new record and the cut to its length reach the storage in a single store, so no
  // half-changed file is ever kept there.
  EXPECT_EQ(storage.sets, 1);
}

TEST_F(StorageSaveLoad, AFullOrBlockedStorageIsTheErrorPathWithItsCode) {
  const std::string earlier = encodeBase64(std::vector<std::uint8_t>(42, 7));
  storage.values["ZARKOVEN.SAV"] = earlier;
  storage.setError = ENOSPC;
  EXPECT_EQ(choose(5, 2),
            (std::vector<std::string>{testing::kSaveFailed, testing::codeMessage(61)}));
  EXPECT_EQ(stored(), earlier);

  // Now only reading fails. The save still reports an error, because it asks the storage about the
  // present value before it stores anything.
  storage.setError = 0;
  storage.getError = EACCES;
  EXPECT_EQ(choose(5, 2),
            (std::vector<std::string>{testing::kSaveFailed, testing::codeMessage(75)}));
  EXPECT_EQ(choose(6, 2),
            (std::vector<std::string>{testing::kLoadFailed, testing::codeMessage(75)}));

  // A storage that answers again saves at once.
  storage.getError = 0;
  EXPECT_EQ(choose(5, 1), std::vector<std::string>{testing::kSavedMessage});
  EXPECT_NE(stored(), earlier);
}

TEST_F(StorageSaveLoad, ALoadWithoutASaveInAFullStorageIsALoadWithoutASave) {
  storage.setError = ENOSPC;
  EXPECT_EQ(choose(6, 1), std::vector<std::string>{testing::kInvalidMessage});
  EXPECT_TRUE(storage.values.empty());
  EXPECT_EQ(storage.sets, 0);
  // A save there is the full storage's error, as a full disk's.
  EXPECT_EQ(choose(5, 2),
            (std::vector<std::string>{testing::kSaveFailed, testing::codeMessage(61)}));
  EXPECT_TRUE(storage.values.empty());
}

TEST_F(StorageSaveLoad, AValueFarLongerThanASaveIsNeverCopiedIn) {
  // What another page or a hand in the developer tools may leave there.
  const std::string huge(5 << 20, 'A');
  storage.values["ZARKOVEN.SAV"] = huge;
  const HeroState before = game.hero;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(choose(6, 1), std::vector<std::string>{testing::kInvalidMessage});
  }
  EXPECT_EQ(game.hero, before);
  // Its length alone is enough to refuse the value, so not one of its 5,242,880 characters is
  // copied, however often the load is tried.
  EXPECT_EQ(storage.copied, 0u);
  EXPECT_EQ(stored(), huge);
  // A save replaces it, still without reading it.
  EXPECT_EQ(choose(5, 1), std::vector<std::string>{testing::kSavedMessage});
  EXPECT_EQ(stored().size(), 56u);
  EXPECT_EQ(storage.copied, 0u);
  EXPECT_EQ(choose(6, 1), std::vector<std::string>{testing::kLoadedMessage});
}

TEST(WebStorageFiles, AFileTooLongToReadKeepsItsUnreadBytesOutOfEveryStore) {
  MemoryStorage storage;
  storage.values["F"] = std::string(400, 'A');
  StorageFiles files(storage);
  FileAccess::Handle handle = -1;
  ASSERT_EQ(files.open("F", FileAccess::Use::Save, handle), 0);
  std::int64_t length = 0;
  ASSERT_EQ(files.length(handle, length), 0);
  // 400 characters without padding are 100 groups of four, each holding three bytes.
  EXPECT_EQ(length, 300);
  std::vector<std::uint8_t> data(10);
  std::size_t done = 0;
  // The size of the whole file decides, not the ten bytes asked for.
  EXPECT_EQ(files.read(handle, data, done), EFBIG);
  EXPECT_EQ(done, 0u);
  // A write over its start alone cannot be stored: the rest was never read.
  ASSERT_EQ(files.write(handle, bytesOf("abc"), done), 0);
  EXPECT_EQ(files.sync(handle), EFBIG);
  // The write supplied bytes 0 to 2, so a file of four would need byte 3, which was not read. Cut
  // to three, every byte is known and the file can be stored.
  EXPECT_EQ(files.truncate(handle, 4), EFBIG);
  ASSERT_EQ(files.truncate(handle, 3), 0);
  EXPECT_EQ(files.close(handle), 0);
  EXPECT_EQ(storage.values["F"], encodeBase64(bytesOf("abc")));
  EXPECT_EQ(storage.copied, 0u);
}

}  // namespace
}  // namespace zarkoven::web

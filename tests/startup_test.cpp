// SPDX-License-Identifier: GPL-2.0-or-later
#include "frame/startup.h"

#include <gtest/gtest.h>

#include "app/flow.h"
#include "support/rig.h"

namespace zarkoven::testing {
namespace {

// Checks what the player meets before the main menu: the banner, the switches it reports, the
// usage text and the prompt, then what a new game sets up. The banner tests run the whole program
// on a Rig with scripted keys and compare the text left by afterHead() with the expected lines. A
// true result from rig.runProgram() means the program ended, false that it was left waiting for a
// key the script did not have. The play clock's arithmetic is tested at the end directly on
// SessionClock, without a rig.
const std::string kBannerHead =
    "\n"
    "ZARKOVEN! Simulador de Batalhas do Miraldeon 1 - V1.4\n"
    "─────────────────────────────────────────────────────\n"
    "\n";
const std::string kPrompt = "\nPressione qualquer tecla para iniciar (ou ESC para sair)...\n";

std::string afterHead(const Rig& rig) {
  // The head, then the credits, contact and distribution lines, then the rest.
  const std::string banner = rig.banner();
  // EXPECT and not ASSERT, because gtest's fatal assertions only compile in functions returning
  // void and this one returns the text.
  EXPECT_EQ(banner.substr(0, kBannerHead.size()), kBannerHead);
  std::size_t pos = kBannerHead.size();
  // Steps past five newlines, so the number must follow the banner if a line is added to or taken
  // from that block.
  for (int line = 0; line < 5; ++line) pos = banner.find('\n', pos) + 1;
  return banner.substr(pos);
}

TEST(Banner, WithoutOptionsThePromptFollowsAtOnce) {
  Rig rig;
  // Escape at the prompt ends the program, which is why the run returns true.
  rig.keys.type(keys::escape);
  EXPECT_TRUE(rig.runProgram({}));
  EXPECT_EQ(afterHead(rig), kPrompt);
  EXPECT_EQ(rig.display.presents, 0);  // the full-screen game never started
  EXPECT_EQ(rig.banner().find("->"), std::string::npos);
}

// size() counts bytes, which equals columns for a plain ASCII title. The rule could not be
// measured this way, as each "─" takes three bytes in UTF-8.
TEST(Banner, TheRuleIsAsLongAsTheTitle) { EXPECT_EQ(kTitleLine.size(), 53u); }

// Switches are found as pieces of the text, so "-nointrox-nosound" sets two of them, while unknown
// words print nothing. The expected options are in the order noIntro, noSound, crazyMode.
TEST(Banner, SwitchesAreReportedInTheirOwnOrderWhateverTheCommandLine) {
  struct Case {
    std::vector<std::string> arguments;
    std::string lines;
    StartupOptions options;
  } cases[] = {
      {{"-crazy", "-nosound"}, "-> Som desativado.\n-> Modo CRAZY.\n", {false, true, true}},
      {{"-NOINTRO"}, "-> Pulando a introduçao.\n", {true, false, false}},
      {{"-nointrox-nosound"},
       "-> Pulando a introduçao.\n-> Som desativado.\n",
       {true, true, false}},
      {{"-fast", "whatever"}, "", {false, false, false}},
      {{"-CrAzY", "-NoSound", "-nointro"},
       "-> Pulando a introduçao.\n-> Som desativado.\n-> Modo CRAZY.\n",
       {true, true, true}},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.keys.type(keys::escape);
    EXPECT_TRUE(rig.runProgram(c.arguments));
    EXPECT_EQ(afterHead(rig), c.lines + kPrompt) << c.arguments[0];
    EXPECT_EQ(rig.game.options.noIntro, c.options.noIntro);
    EXPECT_EQ(rig.game.options.noSound, c.options.noSound);
    EXPECT_EQ(rig.game.options.crazyMode, c.options.crazyMode);
  }
}

// Help wins over the other switches: it ends the run with no key typed, and "-nosound" before
// "-Help" is neither reported nor stored.
TEST(Banner, HelpInAnyCaseShowsOnlyTheUsageAndEnds) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-help"}, {"-HELP"}, {"-nosound", "-Help"}}) {
    Rig rig;
    EXPECT_TRUE(rig.runProgram(arguments));
    EXPECT_EQ(afterHead(rig),
              "Usar:\n"
              "-> ZARKOVEN [opçoes]\n"
              "\n"
              "[opçoes]\n"
              "\n"
              "   -help              Essa tela de ajuda.\n"
              "\n"
              "   -nointro           Pula a introduçao do simulador.\n"
              "\n"
              "   -nosound           Desativa os efeitos sonoros.\n"
              "\n"
              "   -crazy             Gera qualquer monstro de maneira aleatoria\n"
              "                      independente do nivel do personagem.\n");
    EXPECT_EQ(rig.keys.reads(), 0);
    EXPECT_FALSE(rig.game.options.noSound);
  }
}

TEST(Banner, TheFrontEndsOwnOptionsFollowTheGamesInTheUsage) {
  Rig rig;
  constexpr std::string_view kOptions[] = {"   -window            Numa janela.",
                                           "   seed=N             Uma semente."};
  // Calls the program's own function instead of the rig's wrapper, to pass the extra usage lines
  // and see the exit status.
  ASSERT_EQ(runProgram(rig.game, {"-help"}, kOptions), 0);
  EXPECT_TRUE(
      afterHead(rig).ends_with("                      independente do nivel do personagem.\n"
                               "   -window            Numa janela.\n"
                               "   seed=N             Uma semente.\n"))
      << afterHead(rig);
}

// The same piece-by-piece matching holds here: "x-Windowz" asks for the window, "-win" is too
// short to, and "-Window-SPEECH" asks for both.
TEST(CommandLine, WindowAndSpeechAreAskedForAnywhereInAnyCaseAndPrintNothing) {
  struct Case {
    std::vector<std::string> arguments;
    bool window, speech;
  } cases[] = {{{"-window"}, true, false},       {{"-nosound", "-WINDOW"}, true, false},
               {{"x-Windowz"}, true, false},     {{"-nosound"}, false, false},
               {{"-win"}, false, false},         {{"-speech"}, false, true},
               {{"-Window-SPEECH"}, true, true}, {{"-speak", "-spee"}, false, false}};
  for (const Case& c : cases) {
    const CommandLine line = parseCommandLine(commandLineText(c.arguments));
    EXPECT_EQ(line.window, c.window) << c.arguments[0];
    EXPECT_EQ(line.speech, c.speech) << c.arguments[0];
  }
  for (const std::string option : {"-window", "-speech"}) {
    Rig rig;
    rig.keys.type(keys::escape);
    EXPECT_TRUE(rig.runProgram({option}));
    EXPECT_EQ(afterHead(rig), kPrompt) << option;
  }
}

TEST(Banner, AnyKeyButEscapeStartsTheGame) {
  for (const std::string& key : {keys::enter, keys::space, keys::up, std::string("q")}) {
    Rig rig;
    rig.keys.type(key);
    EXPECT_FALSE(rig.runProgram({"-nosound", "-nointro"}));  // waits in the main menu
    EXPECT_EQ(rig.row(2), "│► STATUS  │");
  }
}

TEST(NewGame, StartsFromTheStartingValuesSweepsAndStartsTheClock) {
  Rig rig(1000);
  rig.random.fallback = 0.5f;
  // An untimed key costs no virtual time at the prompt, so the clock still reads 1000 when the
  // game starts.
  rig.keys.type(keys::enter);
  EXPECT_FALSE(rig.runProgram({"-nointro"}));
  const HeroState start{1, 0, 50, 2, 13, 0, 16, 5, 1, 0, 0};
  EXPECT_EQ(rig.game.hero, start);
  EXPECT_EQ(rig.game.session.menuCursor, 1);
  // Exactly 1000 shows that the seed is taken before the sweep moves the clock.
  EXPECT_EQ(rig.random.seededWith, 1000.0f);
  ASSERT_EQ(rig.speaker.sounds.size(), 50u);
  for (int i = 0; i < 50; ++i) {
    ASSERT_EQ(rig.speaker.sounds[i].tones.size(), 1u);
    // The sweep climbs from 100 to 9900 in steps of 200. Its 50 tones of 1/18.2 s last about 2.75
    // s in all, which puts the start of the play clock near 1002.75.
    EXPECT_EQ(rig.speaker.sounds[i].tones[0].frequency, 100 + 200 * i);
    EXPECT_NEAR(rig.speaker.sounds[i].seconds(), 1 / 18.2, 1e-12);
  }
  // The play clock starts after the sweep.
  EXPECT_NEAR(rig.game.sessionClock.startTime, 1000 + 50 / 18.2, 1e-3);
  EXPECT_EQ(rig.cell(1, 1), (Cell{218, 15, 0}));
}

TEST(NewGame, UnderNoSoundTheSweepIsSilentAndTakesNoTime) {
  Rig rig(1000);
  rig.keys.type(keys::enter);
  EXPECT_FALSE(rig.runProgram({"-nosound", "-nointro"}));
  EXPECT_TRUE(rig.speaker.sounds.empty());
  EXPECT_EQ(rig.game.sessionClock.startTime, 1000.0f);
}

TEST(SessionClock, CorrectsANegativeDifferenceOnceAndResumesFromAStoredTime) {
  SessionClock clock;
  clock.start(86000);
  // 100 - 86000 is -85900, and adding a day of 86400 seconds gives 500. The correction must not be
  // stored in the start time, or the next reading would be 86500 instead of 100.
  EXPECT_EQ(clock.elapsedSeconds(100), 500);
  // More than a day of play wraps with the clock and is corrected only once.
  EXPECT_EQ(clock.elapsedSeconds(86100), 100);
  // Resuming puts the start 3600 seconds before the current 1000, hence -2600. A negative start is
  // valid, and later readings simply add to the stored time.
  clock.resume(1000, 3600);
  EXPECT_EQ(clock.startTime, -2600);
  EXPECT_EQ(clock.elapsedSeconds(1060), 3660);
  EXPECT_EQ(clock.elapsedSeconds(86000), 88600);
}

}  // namespace
}  // namespace zarkoven::testing

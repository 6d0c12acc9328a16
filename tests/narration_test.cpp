// SPDX-License-Identifier: GPL-2.0-or-later
// What a player who does not see the screen is told, screen by screen: the
// lines the game narrates while a key script plays, each with its urgency.

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/rig.h"

namespace zarkoven::testing {
namespace {

// The lines told, one a row: "! " before a line that cuts short what is still
// being told (Interrupt), two blanks before one heard after it (Queue).
std::string told(const RecordingNarrator& narrator) {
  // Lines are joined in the order they were recorded, so a transcript checks the sequence as well
  // as the words. With nothing recorded the result is the empty string.
  std::string text;
  for (const RecordingNarrator::Line& line : narrator.lines) {
    // The parentheses are needed because ?: binds more loosely than +. An interrupting "STATUS, 1
    // de 7" becomes "! STATUS, 1 de 7" and a newline; a queued line gets two blanks, so the texts
    // line up.
    text += (line.urgency == Narrator::Urgency::Interrupt ? "! " : "  ") + line.text + "\n";
  }
  return text;
}

// These four must stay above kCases, which copies them while it is being built: objects in one
// source file are initialised in the order they are defined.
const std::string E = keys::enter;
const std::string Up = keys::up;
const std::string Down = keys::down;
const std::string Esc = keys::escape;

// One row of the table: how to reach a screen, the keys to play there, and the complete transcript
// expected. A row with a program starts from the command line and uses neither setUp nor cursor;
// the other rows start at the main menu.
struct Case {
  // Serves only as the label of a failed check.
  std::string screen;
  // The hero, the random values, the files: what the screen is to show.
  std::function<void(Rig&)> setUp;
  // Played from the program's start with these arguments; otherwise a new
  // game's main menu, with the cursor on `cursor`.
  std::optional<std::vector<std::string>> program;
  // Counts from 1 (STATUS) to 7 (SAIR). Rows with a program carry 0, which is not read.
  int cursor;
  // The script has to be used up exactly as far as the row goes: a key left over fails the test,
  // even when the transcript matches.
  std::vector<std::string> keys;
  // Compared whole with what told() returns, so it needs the two-character prefix on each line and
  // the newline after the last one. The raw strings therefore open with "! " directly after the
  // parenthesis.
  std::string said;
};

// Rows do not build on each other, so they can be added, dropped or reordered freely. Those that
// start at the main menu first expect the selected entry and the hero's HP, because the menu
// announces itself before it reads a key.
const Case kCases[] = {
    {"the banner with its switches, left at its prompt",
     nullptr,
     std::vector<std::string>{"-nosound", "-crazy", "-nointro"},
     0,
     {Esc},
     R"(! ZARKOVEN! Simulador de Batalhas do Miraldeon 1 - V1.4
  Pulando a introduçao.
  Som desativado.
  Modo CRAZY.
  Pressione qualquer tecla para iniciar (ou ESC para sair)...
)"},
    {"the opening after the banner's key, at its prompt",
     nullptr,
     std::vector<std::string>{"-nosound"},
     0,
     {E},
     R"(! ZARKOVEN! Simulador de Batalhas do Miraldeon 1 - V1.4
  Som desativado.
  Pressione qualquer tecla para iniciar (ou ESC para sair)...
! MIRALDEON
  PRESSIONE QUALQUER TECLA PARA INICIAR
)"},
    {"the main menu, its moves wrapping round; the keys it ignores say nothing",
     nullptr,
     std::nullopt,
     1,
     {Down, Down, Esc, "x", Up, Up, Up},
     R"(! STATUS, 1 de 7
  VYRA, HP 16
! LUTAR, 2 de 7
! SHOP, 3 de 7
! LUTAR, 2 de 7
! STATUS, 1 de 7
! SAIR, 7 de 7
)"},
    {"the status screen of a new game, in reading order, and the menu after it",
     nullptr,
     std::nullopt,
     1,
     {E, E},
     R"(! STATUS, 1 de 7
  VYRA, HP 16
! ADAGA, TUNICA
  NIVEL 1, EXP 0, ATAQUE 12, DEFESA 13, MAX HP 16, TVK 50
  TEMPO TOTAL DE JOGO 00:00:00
  EXP para o próximo nível 20
! STATUS, 1 de 7
  VYRA, HP 16
)"},
    {"the status screen at the top level, with a shield",
     [](Rig& rig) {
       // Assigning a whole HeroState also resets the fields not named here to their defaults,
       // instead of keeping those of the new game. At level 30 the line with the EXP still needed
       // gives way to the one saying that VYRA is strong enough.
       rig.game.hero = HeroState{.level = 30,
                                 .exp = 70000,
                                 .money = 12345,
                                 .weaponId = 1,
                                 .armorId = 21,
                                 .shieldId = 29,
                                 .hp = 218};
     },
     std::nullopt,
     1,
     {E},
     R"(! STATUS, 1 de 7
  VYRA, HP 218
! FACA, DIAMANTE, EGIDE
  NIVEL 30, EXP 70000, ATAQUE 59, DEFESA 250, MAX HP 218, TVK 12345
  TEMPO TOTAL DE JOGO 00:00:00
  VYRA JA E SUFICIENTEMENTE FORTE
)"},
    {"the item menu: its moves, a KALVINAR used, an empty GLAVINE, and back",
     [](Rig& rig) { rig.game.hero.hp = 10; },
     std::nullopt,
     4,
     {E, Down, Up, E, E, E, Up, E, Esc},
     R"(! ITEM, 4 de 7
  VYRA, HP 10
! KALVINAR x5, 1 de 3
! SORBEL x1, 2 de 3
! KALVINAR x5, 1 de 3
  VYRA USA KALVINAR
  VYRA SE RECUPERA
  VYRA, HP 16
! KALVINAR x4, 1 de 3
! GLAVINE x0, 3 de 3
! GLAVINE x0, 3 de 3
! ITEM, 4 de 7
  VYRA, HP 16
)"},
    {"the shop: a weapon bought, one refused, the healing counter, and out",
     nullptr,
     std::nullopt,
     3,
     {E, E, E, E, Down, E, E, Esc, Down, Down, Down, E, Esc, Esc},
     R"(! SHOP, 3 de 7
  VYRA, HP 16
! BEM VINDO AO SHOP. O QUE DESEJA ?
  ARMAS, 1 de 4
! QUAL ARMA VOCE DESEJA ADQUIRIR ?
  FACA, 34 TALVEKS, 1 de 8
  você tem 50 TALVEKS
  OBRIGADO!
! FACA, 34 TALVEKS, 1 de 8
  você tem 16 TALVEKS
! ADAGA, 30 TALVEKS, 2 de 8
  VOCE NAO TEM TALVEKS SUFICIENTE
! ADAGA, 30 TALVEKS, 2 de 8
  você tem 16 TALVEKS
! BEM VINDO AO SHOP. O QUE DESEJA ?
  ARMAS, 1 de 4
! ARMADURAS, 2 de 4
! ESCUDOS, 3 de 4
! ALIMENTOS, 4 de 4
! QUAL ALIMENTO VOCE DESEJA ADQUIRIR ?
  KALVINAR, 10 TALVEKS, 1 de 3
  você tem 16 TALVEKS
! BEM VINDO AO SHOP. O QUE DESEJA ?
  ALIMENTOS, 4 de 4
! STATUS, 1 de 7
  VYRA, HP 16
)"},
    {"the shop's refusals of what the hero already has",
     [](Rig& rig) { rig.game.hero.kalvinarCount = 99; },
     std::nullopt,
     3,
     {E, Down, E, E, E, Esc, Down, Down, E, E, E},
     R"(! SHOP, 3 de 7
  VYRA, HP 16
! BEM VINDO AO SHOP. O QUE DESEJA ?
  ARMAS, 1 de 4
! ARMADURAS, 2 de 4
! QUAL ARMADURA VOCE DESEJA ADQUIRIR ?
  TUNICA, 28 TALVEKS, 1 de 4
  você tem 50 TALVEKS
  VOCE JA POSSUI ESSA ARMADURA
! TUNICA, 28 TALVEKS, 1 de 4
  você tem 50 TALVEKS
! BEM VINDO AO SHOP. O QUE DESEJA ?
  ARMADURAS, 2 de 4
! ESCUDOS, 3 de 4
! ALIMENTOS, 4 de 4
! QUAL ALIMENTO VOCE DESEJA ADQUIRIR ?
  KALVINAR, 10 TALVEKS, 1 de 3
  você tem 50 TALVEKS
  VOCE JA POSSUI MUITOS KALVINARS
! KALVINAR, 10 TALVEKS, 1 de 3
  você tem 50 TALVEKS
)"},
    {"a battle won at a blow, with its rewards and a level",
     [](Rig& rig) {
       // One point short of the 20 that a new hero needs, so the 2 points for GOSMA make 21 and
       // bring the level.
       rig.game.hero.exp = 19;
       // This weapon makes the blow strong enough to win at once: 66 - 7 = 59 against 8 HP. The
       // narrated HP stops at 0 and does not go to -51.
       rig.game.hero.weaponId = 12;
       // GOSMA; the hero first; a = 66 against d = 7.
       rig.random.script({0, 0, 0, 0});
     },
     std::nullopt,
     2,
     {E, E, E, E, E, E},
     R"(! LUTAR, 2 de 7
  VYRA, HP 16
! GOSMA, HP 8
  VYRA, HP 16
  ATAQUE, 1 de 3
  GOSMA sofre 59 de dano, HP 0
  GOSMA MORREU
  VOCE GANHOU 2 PTS DE EXPERIENCIA
  VYRA AVANÇOU UM NIVEL
  VOCE RECEBEU 3 TALVEKS
! LUTAR, 2 de 7
  VYRA, HP 16
)"},
    {"a battle of two turns: the monster first, then the hero; the next command "
     "waits for the blows",
     [](Rig& rig) {
       // GOSMA; the monster first: 13 against 10; the hero: 12 against 7;
       // then the hero first, 12 against 7 again.
       rig.random.script({0, 0.9f, 0.99f, 0, 0.99f, 0, 0, 0.99f, 0});
     },
     std::nullopt,
     2,
     {E, E, E},
     R"(! LUTAR, 2 de 7
  VYRA, HP 16
! GOSMA, HP 8
  VYRA, HP 16
  ATAQUE, 1 de 3
  VYRA sofre 3 de dano, HP 13
  GOSMA sofre 5 de dano, HP 3
  ATAQUE, 1 de 3
  GOSMA sofre 5 de dano, HP 0
  GOSMA MORREU
)"},
    {"both sides parry",
     [](Rig& rig) {
       // The same hero as on the top-level status screen: attack 59 and defence 250, so that blows
       // can be parried on both sides.
       rig.game.hero = HeroState{.level = 30,
                                 .exp = 70000,
                                 .money = 0,
                                 .weaponId = 1,
                                 .armorId = 21,
                                 .shieldId = 29,
                                 .hp = 218};
       // At level 30 the first value picks the upper band of monsters and the second its last id,
       // 74.
       rig.random.script({0.99f, 0.99f});  // COLOSSO
       // Answers the draws after the two scripted ones: the hero moves first and both blows roll
       // at the bottom of their range.
       rig.random.fallback = 0;
     },
     std::nullopt,
     2,
     {E, E},
     R"(! LUTAR, 2 de 7
  VYRA, HP 218
! COLOSSO, HP 255
  VYRA, HP 218
  ATAQUE, 1 de 3
  COLOSSO DEFENDE O ATAQUE DE VYRA
  VYRA DEFENDE O ATAQUE DE COLOSSO
  ATAQUE, 1 de 3
)"},
    {"a defeat, and the new game after it",
     [](Rig& rig) {
       // With a single point left, the blow of 3 ends the battle, and HP is told as 0, not -2. The
       // last lines then show the hero of the new game, back at 16.
       rig.game.hero.hp = 1;
       // In order: the monster, who moves first, then the two values of the blow.
       rig.random.script({0, 0.9f, 0.99f, 0});  // GOSMA, first, 3 points
     },
     std::nullopt,
     2,
     {E, E, E, E, E},
     R"(! LUTAR, 2 de 7
  VYRA, HP 1
! GOSMA, HP 8
  VYRA, HP 1
  ATAQUE, 1 de 3
  VYRA sofre 3 de dano, HP 0
  A ESPERANÇA DE VYRA
  NAO VENCEU O PODER DE KRUVEL
  A AVENTURA ACABA AQUI.
! STATUS, 1 de 7
  VYRA, HP 16
)"},
    {"an escape that fails, then one that succeeds",
     [](Rig& rig) {
       // RATAZANA (chance 50); a roll of 100; its blow of 1 point; a roll of 1.
       rig.random.script({0.5f, 0.99f, 0, 0, 0, 0});
     },
     std::nullopt,
     2,
     {E, Down, Down, E, Up, E},
     R"(! LUTAR, 2 de 7
  VYRA, HP 16
! RATAZANA, HP 11
  VYRA, HP 16
  ATAQUE, 1 de 3
! ITEM, 2 de 3
! FUGA, 3 de 3
  RATAZANA FECHOU O CAMINHO
  VYRA sofre 1 de dano, HP 15
  ATAQUE, 1 de 3
! FUGA, 3 de 3
! STATUS, 1 de 7
  VYRA, HP 15
)"},
    {"the item menu in a battle: left, then an item used, which costs the turn",
     [](Rig& rig) {
       // KALVINAR gives back 10 here, 5 to 15, and the blow of 3 leaves 12. In the item menu row
       // above, the same item takes 10 only to 16, the maximum.
       rig.game.hero.hp = 5;
       // Three values suffice: one for the monster and two for its blow. Using an item draws
       // nothing for who moves first, and leaving the item menu with Esc brings no blow.
       rig.random.script({0, 0.99f, 0});  // GOSMA; its blow of 3 points
     },
     std::nullopt,
     2,
     {E, Down, E, Esc, E, E, E},
     R"(! LUTAR, 2 de 7
  VYRA, HP 5
! GOSMA, HP 8
  VYRA, HP 5
  ATAQUE, 1 de 3
! ITEM, 2 de 3
! KALVINAR x5, 1 de 3
! ITEM, 2 de 3
! KALVINAR x5, 1 de 3
  VYRA USA KALVINAR
  VYRA SE RECUPERA
  VYRA, HP 15
  VYRA sofre 3 de dano, HP 12
  ATAQUE, 1 de 3
)"},
    {"a save with its question and answer, then a load",
     nullptr,
     std::nullopt,
     5,
     {E, Down, Up, E, E, Down, E, E, E},
     R"(! SALVAR, 5 de 7
  VYRA, HP 16
! DESEJA SALVAR O JOGO ?
  SIM, 1 de 2
! NAO, 2 de 2
! SIM, 1 de 2
! SIM
  JOGO SALVO EM ZARKOVEN.SAV
! SALVAR, 5 de 7
  VYRA, HP 16
! ABRIR, 6 de 7
! DESEJA ABRIR O JOGO ?
  SIM, 1 de 2
! SIM
  JOGO CARREGADO COM SUCESSO.
! ABRIR, 6 de 7
  VYRA, HP 16
)"},
    {"a load that fails, one with no save, and a save answered NAO",
     [](Rig& rig) { rig.files.failNext(MemoryFiles::Op::Open, EACCES, 1); },
     std::nullopt,
     6,
     {E, E, E, E, E, E, E, Up, E, Down, E},
     R"(! ABRIR, 6 de 7
  VYRA, HP 16
! DESEJA ABRIR O JOGO ?
  SIM, 1 de 2
! SIM
  OCORREU UM ERRO AO ABRIR O JOGO
  CODIGO DO ERRO: 75
! ABRIR, 6 de 7
  VYRA, HP 16
! DESEJA ABRIR O JOGO ?
  SIM, 1 de 2
! SIM
  ARQUIVO INVALIDO OU CORROMPIDO.
! ABRIR, 6 de 7
  VYRA, HP 16
! SALVAR, 5 de 7
! DESEJA SALVAR O JOGO ?
  SIM, 1 de 2
! NAO, 2 de 2
! NAO
  SALVAR, 5 de 7
  VYRA, HP 16
)"},
};

// Runs each row in a rig of its own and compares the recorded narration with the row's transcript.
// EXPECT rather than ASSERT lets the remaining rows run after one fails.
TEST(Narration, EachScreenTellsWhatIsShownWithItsUrgency) {
  for (const Case& c : kCases) {
    // Built inside the loop, so that money spent, files saved, scripted random values and planned
    // file errors do not reach the next row.
    Rig rig{0};
    // Only the program's start tells the banner and the opening, so the rows about those go
    // through runProgram with their switches.
    if (c.program) {
      rig.keys.type(c.keys);
      rig.runProgram(*c.program);
    } else {
      // Has to come before the cursor and setUp, since it puts a fresh hero and session in place
      // and would undo their changes.
      rig.newGame();
      // No command line is read on this path, so the options are set directly.
      rig.game.options.noIntro = true;
      rig.game.options.noSound = true;
      rig.game.session.menuCursor = c.cursor;
      // A row with nullptr holds an empty std::function, and calling that would throw
      // std::bad_function_call.
      if (c.setUp) c.setUp(rig);
      rig.keys.type(c.keys);
      // The result is not checked; the transcript and the count of unused keys decide the row.
      rig.runFrom(Step::MainMenu);
    }
    // A missing, extra or reordered line fails here, and so does a right line with the wrong
    // urgency, because the prefix is part of the text.
    EXPECT_EQ(told(rig.narrator), c.said) << c.screen;
    // Catches a run that stopped early although the words match, as could happen when the last
    // keys are ones that say nothing.
    EXPECT_EQ(rig.keys.remaining(), 0u) << c.screen;
  }
}

}  // namespace
}  // namespace zarkoven::testing

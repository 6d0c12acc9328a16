// SPDX-License-Identifier: GPL-2.0-or-later
#include "frame/startup.h"

#include <cctype>

#include "console/narration.h"
#include "frame/intro.h"

namespace zarkoven {

// A blank goes between arguments only once there is text before them, and lowering the case lets
// "-NoSound" match the lower-case options parseCommandLine looks for.
std::string commandLineText(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& argument : arguments) {
    if (!text.empty()) text += ' ';
    text += argument;
  }
  // tolower is defined only for unsigned char values and EOF, so bytes above 127, as in accented
  // UTF-8 text, are cast first.
  for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return text;
}

CommandLine parseCommandLine(std::string_view cmd) {
  // A plain substring search, with no regard for word limits: "-nosound-crazy" turns on both
  // options, and "-helpme" counts as help.
  const auto has = [cmd](std::string_view option) { return cmd.find(option) != cmd.npos; };
  CommandLine line;
  line.help = has("-help");
  // With help asked for, every other field stays at its default false.
  if (line.help) return line;
  line.window = has("-window");
  line.speech = has("-speech");
  line.options.noIntro = has("-nointro");
  line.options.noSound = has("-nosound");
  line.options.crazyMode = has("-crazy");
  return line;
}

bool showStartupBanner(Game& game, std::string_view cmd, FrontEndOptions frontEndOptions) {
  Display& out = game.platform.display;
  std::string rule;
  // One glyph per byte of the title, which is plain ASCII, so the rule is as wide as the title.
  for (std::size_t i = 0; i < kTitleLine.size(); ++i) rule += "─";
  out.printLine("");
  out.printLine(kTitleLine);
  out.printLine(rule);
  out.printLine("");
  out.printLine("Feito pela equipe do projeto ZARKOVEN, com seus colaboradores.");
  out.printLine("Contato: pela pagina de tarefas do projeto ZARKOVEN.");
  out.printLine("");
  out.printLine("Distribuido livremente, com o codigo-fonte, pelo projeto ZARKOVEN.");
  out.printLine("");

  const CommandLine line = parseCommandLine(cmd);
  if (line.help) {
    for (std::string_view text :
         {"Usar:", "-> ZARKOVEN [opçoes]", "", "[opçoes]", "",
          "   -help              Essa tela de ajuda.", "",
          "   -nointro           Pula a introduçao do simulador.", "",
          "   -nosound           Desativa os efeitos sonoros.", "",
          "   -crazy             Gera qualquer monstro de maneira aleatoria",
          "                      independente do nivel do personagem."}) {
      out.printLine(text);
    }
    for (const std::string_view text : frontEndOptions) out.printLine(text);
    // The help path ends before game.options is set and before anything is narrated or a key is
    // read.
    return false;
  }
  // Always in this order, whatever the order on the command line.
  std::vector<std::string_view> switches;
  // The views point at string literals, so they stay valid for both uses: printed with the arrow,
  // then narrated without it.
  if (line.options.noIntro) switches.push_back("-> Pulando a introduçao.");
  if (line.options.noSound) switches.push_back("-> Som desativado.");
  if (line.options.crazyMode) switches.push_back("-> Modo CRAZY.");
  for (const std::string_view text : switches) out.printLine(text);
  // Only the game's own options are stored; window and speech stay behind in the local
  // CommandLine.
  game.options = line.options;
  out.printLine("");
  constexpr std::string_view kPrompt =
      "Pressione qualquer tecla para iniciar (ou ESC para sair)...";
  out.printLine(kPrompt);
  // Told to the narrator itself: the console never sees the key read below,
  // and the first screen after that key is to cut the banner short.
  Narrator& narrator = game.platform.narrator;
  // The title interrupts, and the switches and prompt queue behind it, so they are told in the
  // order shown on screen.
  narrator.narrate(kTitleLine, Narrator::Urgency::Interrupt);
  for (const std::string_view text : switches) {
    narrator.narrate(narration::bannerLine(text), Narrator::Urgency::Queue);
  }
  narrator.narrate(kPrompt, Narrator::Urgency::Queue);
  // Straight from the keyboard: the full-screen game has not started yet, and
  // a key typed before the prompt answers it.
  return game.platform.keyboard.readKey() != keys::escape;
}

Step startNewGame(Game& game) {
  // Replaces the whole hero, so nothing of an earlier game remains. It comes before levelRow() is
  // read, since the hit points are those of her starting level.
  game.hero = kNewHero;
  game.session.menuCursor = mainMenu::kStatus;
  game.hero.hp = game.levelRow().maxHp;

  Console& console = game.console;
  console.setTextMode(80);
  if (!game.options.noIntro) playIntro(game);
  console.setColor(15, 0);
  // playIntro leaves the console in 40 columns, so the 80-column mode is set again for the screens
  // that follow.
  console.setTextMode(80);
  // Fifty rising tones, 100 to 9900 in steps of 200, each one tick long.
  for (int f = 100; f <= 9900; f += 200) game.tone(static_cast<float>(f), 1);
  // Started last, so the time spent in the opening and the sweep does not count as play time.
  game.sessionClock.start(game.clockNow());
  return Step::MainMenu;
}

}  // namespace zarkoven

/*
 * Holds the manual's three Windows pages to literal HTML, builds the expected Linux pages from
 * those same literals, and checks the layout of all six. A page is a fixed frame around 30 blocks
 * parted by double line breaks, and the tests address the blocks by their 1-based position. The
 * Linux test cuts a literal into blocks, swaps in the passages of its table and joins the blocks
 * again. The layout test reads only what the page functions return, and applies one set of
 * positions to every language.
 */
#include "i18n/documentation.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/str_utils.h"

namespace dimwell {
namespace {

// The expected pages, written out as the literal HTML the viewer receives.
const std::string kEnglishPage =
    "<!DOCTYPE html><html><body>"
    "<b>General information</b><br><br>"
    "DDC/CI protocol support must be enabled in the monitor settings.<br><br>"
    "Monitors that are connected with a VGA (D-sub) cable may not be available.<br><br>"
    "On some monitors, it may be necessary to enable User or Custom mode to activate brightness "
    "control instead of the preset [Standard, Game, sRGB, etc.].<br><br>"
    "To support displays on Windows, the Windows Management Instrumentation (WMI) service must be "
    "active.<br><br>"
    "<b>Control</b><br><br>"
    "The program is controlled by the mouse. Possible actions with the Dimwell icon in the "
    "notification area (tray):<br><br>"
    "Right click - program menu;<br>"
    "Left click - anti-blinding (click again to return);<br>"
    "Scroll up/down - brightness control;<br><br>"
    "<b>Frequently asked Questions</b><br><br>"
    "<b>According to the service information, Dimwell sees my monitor, but the brightness control "
    "does not work, the monitor is not in the menu. Why?</b><br><br>"
    "Possible reasons for this:<br><br>"
    "1) The DDC/CI protocol is not enabled in the monitor or this protocol is not supported by "
    "it;<br>"
    "2) The monitor is connected via a VGA (D-sub) cable, while the DDC/CI of the monitor is "
    "implemented only on DVI/HDMI/DP ports;<br>"
    "3) The monitor has a special display mode that does not allow you to control the brightness "
    "(as a rule, these are standard sRGB, Bright, etc. modes);<br><br>"
    "<b>Why are devices numbered differently from Windows?</b><br><br>"
    "The Dimwell numbers its own devices in the order in which they are found. The numbering is "
    "not related to that in Windows.<br><br>"
    "<b>The program does not see my laptop display! Because of which?</b><br><br>"
    "The problem is the disabled WMI service or Windows Management Instrumentation (Winmgmt). Turn "
    "it on.<br><br>"
    "<b>I connected a second monitor and turned on DDC/CI, but the program does not see it! What "
    "to do?</b><br><br>"
    "Just restart Dimwell, the program scans for available monitors only once - at startup.<br><br>"
    "<b>In the service information, I see periodic errors in changing/measuring brightness. How to "
    "get rid of them?</b><br><br>"
    "No way. Sending a command to the monitor or display and receiving a response is a rather slow "
    "operation (15-40 ms), therefore, when adjusting the brightness, errors may occur due to "
    "overlapping commands. Dimwell independently detects such errors and simply resends the missed "
    "command, this is a normal situation.<br><br>"
    "<b>Why are there no 75% and 80% levels when adjusting the brightness on a laptop, why can't I "
    "set 66%?</b><br><br>"
    "For built-in displays, as a rule, a limited number of brightness levels are available, which "
    "are predefined by the laptop manufacturer, so more precise adjustment is not possible.<br><br>"
    "<b>How do I get all my monitors to dim in sync?</b><br><br>"
    "Just turn on synchronization in the program settings. If you have a laptop and you adjust the "
    "brightness of the display of this laptop with regular buttons and want all connected monitors "
    "to synchronize with it, then select the laptop display as the main device in the Dimwell menu "
    "and enable brightness tracking for displays in the program settings.<br><br>"
    "<b>Why does Dimwell start very slowly?</b><br><br>"
    "You have probably turned on the recognition of the monitor model. Polling a monitor using the "
    "DDC/CI protocol is a slow operation, if you have 5 monitors connected, then the program "
    "launch may take more than 10 seconds. Also, a slow start of the Dimwell will be observed if "
    "the WMI service is disabled.<br><br>"
    "<b>My monitor is called differently from what it is named in Windows and in Dimwell. How did "
    "it happen?</b><br><br>"
    "Dimwell and Windows only see the name of the monitor that it tells them (EDID information). "
    "Dimwell can also detect the monitor model via DDC/CI, if enabled in the settings. But both "
    "the first information and the second may not coincide with the information indicated by the "
    "manufacturer on the box with the monitor due to marketing features or labeling rules for the "
    "model range.<br><br>"
    "<b>The monitor has become inactive (grayed out in the menu)! The monitor disappeared from the "
    "menu, why?</b><br><br>"
    "If you changed the monitor settings and the brightness control became unavailable, or if you "
    "disconnected the monitor, the program will try to execute the command 15 times, after which "
    "the monitor is marked as inactive or removed from the menu (depending on the program "
    "settings).</body></html>";

// The comparison is byte for byte, so spelling and spacing change here only together with the page
// itself. Adjacent literals join with nothing between them: the space between two words has to
// stand inside one of the pieces, and the source's line ends never reach the page.
const std::string kRussianPage =
    "<!DOCTYPE html><html><body>"
    "<b>Общая информация</b><br><br>"
    "В настройках мониторов должна быть включена поддержка протокола DDC/CI.<br><br>"
    "Мониторы, которые подключены через VGA (D-sub) кабель, могут быть недоступны.<br><br>"
    "На некоторых мониторах для управления яркостью может потребоваться включение User или Custom "
    "режима вместо стандартного [Интернет, Игра, sRGB и др].<br><br>"
    "Для поддержки дисплеев в Windows должна быть активна служба \"Инструментарий управления "
    "Windows\" (WMI).<br><br>"
    "<b>Управление</b><br><br>"
    "Управление осуществляется мышкой. Возможные действия с иконкой Dimwell в области уведомлений "
    "(трее):<br><br>"
    "Правый клик - меню программы;<br>"
    "Левый клик - антиослепление (повторно для отмены);<br>"
    "Прокрутка вверх/вниз - регулировка яркости;<br><br>"
    "<b>Вопросы и ответы</b><br><br>"
    "<b>Согласно сервисной информации Dimwell видит мой монитор, но управление яркостью не "
    "работает, монитора нет в меню. Почему?</b><br><br>"
    "Возможные причины этого:<br><br>"
    "1) В мониторе не включён протокол DDC/CI или этот протокол им не поддерживается;<br>"
    "2) Монитор подклюён через VGA (D-sub) кабель, в то время как DDC/CI у монитора реализован "
    "только на DVI/HDMI/DP портах;<br>"
    "3) В мониторе включён особый режим отображения, который не позволяет управлять яркостью (как "
    "правило это стандартные режимы sRGB, Яркий и т.д.);<br><br>"
    "<b>Почему устройства пронумерованы не так, как в Windows?</b><br><br>"
    "Dimwell выполняет собственную нумерацию устройств в порядке их обнаружения. Нумерация не "
    "связана с таковой в Windows.<br><br>"
    "<b>Программа не видит дисплей моего ноутбука! Из-за чего?</b><br><br>"
    "Проблема в выключенной службе WMI или Windows Management Instrumentation (Winmgmt). Включите "
    "её.<br><br>"
    "<b>Я подключил второй монитор и включил DDC/CI, но программа его не видит! Что "
    "делать?</b><br><br>"
    "Просто перезапустите Dimwell, программа сканирует доступные мониторы только один раз - при "
    "запуске.<br><br>"
    "<b>В сервисной информации вижу периодические ошибки изменения/измерения яркости. Как от них "
    "избавиться?</b><br><br>"
    "Никак, отправка монитору или дисплею какой-либо команды и получение ответа - это достаточно "
    "медленная операция (15-40 мс), поэтому при регулировке яркости могут возникать ошибки из-за "
    "наложения команд. Dimwell самостоятельно определяет такие ошибки и просто отправляет "
    "пропущенную команду заново, это нормальная ситуация.<br><br>"
    "<b>Почему при регулировке яркости на ноутбуке нет уровня 75% и 80%, почему я не могу "
    "выставить 66%?</b><br><br>"
    "Для встроенных дисплеев, как правило, доступно ограниченное кол-во уровней яркости, которые "
    "заранее определены производителем ноутбука, поэтому более точная регулировка "
    "невозможна.<br><br>"
    "<b>Как сделать, чтобы все мои мониторы синхронно изменяли яркость?</b><br><br>"
    "Просто включите синхронизацию в настройках программы. Если у вас ноутбук и вы регулируете "
    "яркость дисплея этого ноутбука штатными кнопками и хотите чтобы все подключённые мониторы "
    "синхронизировались с ним, то выберите дисплей ноутбука в качестве главного устройства в меню "
    "Dimwell и включите в настройках программы отслеживание яркости для дисплеев.<br><br>"
    "<b>Почему Dimwell очень медленно запускается?</b><br><br>"
    "Вероятно вы включили распознавание модели монитора. Опрос монитора по протоколу DDC/CI это "
    "медленная операция, если у вас подключено 5 мониторов, то запуск программы может длится более "
    "10 секунд. Так же медленный запуск Dimwell будет наблюдаться если выключена служба "
    "WMI.<br><br>"
    "<b>Мой монитор называется не так, как он именуется в Windows и в Dimwell. Как так "
    "вышло?</b><br><br>"
    "Dimwell и Windows видят только то имя монитора, которое он сам им сообщает (EDID информация). "
    "Dimwell так же может определить модель монитора через DDC/CI, если это включено в настройках. "
    "Но и первая информация, и вторая, могут не совпадать с информацией указанной производителем "
    "на коробке с монитором из-за маркетинговых особенностей или правил маркировки модельного "
    "ряда.<br><br>"
    "<b>Монитор стал неактивен (серым цветом в меню)! Монитор пропал из меню, почему?</b><br><br>"
    "Если вы изменили настройки монитора и управление яркостью стало недоступным, или если вы "
    "отсоединили монитор, то программа 15 раз попытается выполнить команду, после чего монитор "
    "помечается как неактивный или удаляется из меню (в зависимости от настроек "
    "программы).</body></html>";

// The blocks keep the same positions as in the other languages, because the sets of bold and
// multi-line blocks and the keys of the Linux passages are shared. A block added to one language
// has to be added to the others at the same place.
const std::string kUkrainianPage =
    "<!DOCTYPE html><html><body>"
    "<b>Загальна інформація</b><br><br>"
    "В налаштуваннях моніторів повинна бути включена підтримка протоколу DDC/CI.<br><br>"
    "Монітори, які підключені через VGA (D-sub) кабель, можуть бути недоступні.<br><br>"
    "На деяких моніторах для активації управління яскравістю може знадобитися включення User або "
    "Custom режиму замість встановленого [Стандарт, Гра, sRGB і ін.].<br><br>"
    "Для підтримки дисплеїв в Windows повинна бути активна служба \"Інструментарій управління "
    "Windows\" (WMI).<br><br>"
    "<b>Управління</b><br><br>"
    "Управління здійснюється мишкою. Можливі дії з іконкою Dimwell в області повідомлень "
    "(треї):<br><br>"
    "Правий клік - меню програми;<br>"
    "Лівий клік - антіослепленіе (повторно для скасування);<br>"
    "Прокрутка вгору/вниз - регулювання яскравості;<br><br>"
    "<b>Питання та відповіді</b><br><br>"
    "<b>Згідно сервісної інформації Dimwell бачить мій монітор, але управління яскравістю не "
    "працює, монітора немає в меню. Чому?</b><br><br>"
    "Можливі причини цього:<br><br>"
    "1) У монітора не включений протокол DDC / CI або цей протокол їм не підтримується;<br>"
    "2) Монітор подклюён через VGA (D-sub) кабель, в той час як DDC/CI реалізований тільки на "
    "DVI/HDMI/DP портах;<br>"
    "3) У моніторі включений особливий режим відображення, який не дозволяє управляти яскравістю "
    "(як правило це стандартні режими sRGB, Яскравий і т.д.);<br><br>"
    "<b>Чому пристрої пронумеровані не так, як в Windows?</b><br><br>"
    "Dimwell виконує власну нумерацію пристроїв в порядку їх виявлення. Нумерація не пов'язана з "
    "такою в Windows.<br><br>"
    "<b>Програма не бачить дисплей мого ноутбука! Через що?</b><br><br>"
    "Проблема в виключеною службі WMI або Windows Management Instrumentation (Winmgmt). Увімкніть "
    "її.<br><br>"
    "<b>Я підключив другий монітор і включив DDC/CI, але програма його не бачить! Що "
    "робити?</b><br><br>"
    "Просто запустіть знову Dimwell, програма сканує доступні монітори тільки один раз - при "
    "запуску.<br><br>"
    "<b>У сервісній інформації бачу періодичні помилки зміни/вимірювання яскравості. Як їх "
    "позбутися?</b><br><br>"
    "Ніяк, відправка монітору або дисплею будь-якої команди і отримання відповіді - це досить "
    "повільна операція (15-40 мс), тому при регулюванні яскравості можуть виникати помилки через "
    "накладення команд. Dimwell самостійно визначає такі помилки і просто відправляє пропущену "
    "команду заново, це нормальна ситуація.<br><br>"
    "<b>Чому при регулюванні яскравості на ноутбуці немає рівня 75% і 80%, чому я не можу "
    "виставити 66%?</b><br><br>"
    "Для вбудованих дисплеїв, як правило, є обмежену кількість рівнів яскравості заздалегідь "
    "визначених виробником ноутбука і більш точне регулювання неможлива.<br><br>"
    "<b>Як зробити, щоб всі мої монітори синхронно змінювали яскравість?</b><br><br>"
    "Просто включите синхронізацію в настройках програми. Якщо у вас ноутбук і ви регулюєте "
    "яскравість дисплея цього ноутбука штатними кнопками і хочете щоб всі підключені монітори "
    "синхронізувалися з ним, то виберіть дисплей ноутбука в якості головного пристрою в меню "
    "Dimwell і включіть в налаштуваннях програми відстеження яскравості для дисплеїв.<br><br>"
    "<b>Чому Dimwell дуже повільно запускається?</b><br><br>"
    "Ймовірно ви включили розпізнавання моделі монітора. Опитування монітора по протоколу DDC/CI "
    "це повільна операція, якщо у вас підключено 5 моніторів, то запуск програми може триває "
    "більше 10 секунд. Так само повільний запуск Dimwell буде спостерігатися якщо вимкнена служба "
    "WMI.<br><br>"
    "<b>Мій монітор називається не так, як він іменується в Windows і в Dimwell. Як так "
    "вийшло?</b><br><br>"
    "Dimwell і Windows бачать тільки те ім'я монітора, яке він сам їм повідомляє (EDID "
    "інформація). Dimwell так само може визначити модель монітора через DDC/CI, якщо це включено в "
    "налаштуваннях. Але і перша інформація, і друга, можуть не збігатися з інформацією зазначеної "
    "виробником на коробці з монітором через маркетингових особливостей або правил маркування "
    "модельного ряду.<br><br>"
    "<b>Монітор став неактивний (сірим кольором в меню)! Монітор пропав з меню, чому?</b><br><br>"
    "Якщо ви змінили налаштування монітора і управління яскравістю стало недоступним, або якщо ви "
    "від'єднали монітор, то програма 15 раз спробує виконати команду, після чого монітор "
    "позначається як неактивний або видаляється з меню (в залежності від налаштувань "
    "програми).</body></html>";

// The frame is cut off by length, not searched for: 27 characters here and 14 in the closing part,
// so the body starts at offset 27 and is 41 characters shorter than the page.
constexpr std::string_view kPageStart = "<!DOCTYPE html><html><body>";
constexpr std::string_view kPageEnd = "</body></html>";
// Inserting a block changes more than this count: the positions after it move too. A new fourth
// block would turn the Linux keys 5, 16 and 26 into 6, 17 and 27, and shift the bold and
// multi-line positions from there on.
constexpr size_t kBlockCount = 30;
// Headings and questions (1-based): three headings, then ten questions each followed by its answer.
const std::set<size_t> kBoldBlocks = {1, 6, 9, 10, 13, 15, 17, 19, 21, 23, 25, 27, 29};
// The mouse actions and the numbered reasons: three lines each, one line break apart.
const std::set<size_t> kLineBlocks = {8, 12};
// Three lines hold two single line breaks. The third line ends at the double break that closes the
// block, which the split has already removed.
constexpr size_t kLinesPerLineBlock = 3;

// Counts the places where the piece stands in the text, without overlaps. The piece must not be
// empty, as it serves as the separator of a split.
size_t Occurrences(std::string_view text, std::string_view piece) {
  // A text cut at n places gives n + 1 parts. This needs the split to keep empty parts: a block
  // that opens with its only bold tag gives an empty part and the rest, so 2 - 1 = 1.
  return SplitText(text, piece).size() - 1;
}

// Takes the text by value, since it is rewritten once per tag. Only the three exact spellings go;
// a tag with attributes or in capitals stays, and its angle brackets then fail the layout test.
std::string WithoutTags(std::string text) {
  // The tags cannot be mistaken for each other, because each is matched with its closing bracket:
  // the opening bold tag is no prefix of the line break tag.
  for (const char* tag : {"<b>", "</b>", "<br>"}) {
    std::string rest;
    for (const std::string& piece : SplitText(text, tag))
      rest += piece;
    // Assigned only after the inner loop, so the text being split stays unchanged while its parts
    // are read. The next tag is then searched for in the shortened text.
    text = std::move(rest);
  }
  // The caller looks for angle brackets and ampersands in this result. In UTF-8 these bytes never
  // occur inside a multi-byte character, so Cyrillic text cannot raise a false find.
  return text;
}

struct Page {
  const char* language;
  // A pointer to the page's function rather than its result: the page is asked for while a test
  // runs, not while the tables of this program are being set up.
  const std::string& (*actual)();
  // Refers to the literal above without copying it, so a row stays valid only while that string
  // lives; the strings have static storage and do.
  const std::string& expected;
};

// Both the exact comparison and the layout test walk these rows, so a language added here gets
// both. The names serve only as labels in failure messages.
const Page kPages[] = {
    {"English", EnglishDocumentation, kEnglishPage},
    {"Russian", RussianDocumentation, kRussianPage},
    {"Ukrainian", UkrainianDocumentation, kUkrainianPage},
};

// On Linux the page is the same manual but for the blocks (1-based) that speak of the system's
// services: what laptop displays need, why one is not seen, and the causes of a slow start.
struct LinuxPage {
  const char* language;
  const std::string& (*actual)();
  // The literal of the same language, not the result of the Windows page's function. A fault in
  // that function therefore fails its own test and leaves the Linux comparison unaffected.
  const std::string& windowsPage;
  // Maps a block's position to its whole replacement. The keys must lie between 1 and 30, as they
  // index the blocks after subtracting one, and a replacement must contain no double line break,
  // which would make the finished page count more blocks.
  std::map<size_t, std::string> passages;
};

// Each language replaces the same blocks: 5, 16 and 26. The last one repeats the Windows answer
// without its closing sentence on the WMI service; the other two are worded anew. The questions
// before blocks 16 and 26, at 15 and 25, stay as they are.
const LinuxPage kLinuxPages[] = {
    {"English",
     EnglishLinuxDocumentation,
     kEnglishPage,
     {{5,
       "On Linux, laptop displays are read in /sys/class/backlight and dimmed through logind; "
       "monitors need the i2c-dev module and access to /dev/i2c-N, which the udev rule of the "
       "Dimwell package grants."},
      {16,
       "The problem is a display that the kernel does not list in /sys/class/backlight, or a "
       "session that logind does not allow to set its brightness. Start Dimwell in your desktop "
       "session."},
      {26,
       "You have probably turned on the recognition of the monitor model. Polling a monitor using "
       "the DDC/CI protocol is a slow operation, if you have 5 monitors connected, then the "
       "program launch may take more than 10 seconds."}}},
    {"Russian",
     RussianLinuxDocumentation,
     kRussianPage,
     {{5,
       "В Linux дисплеи ноутбуков читаются в /sys/class/backlight, а яркость им задаётся через "
       "logind; мониторам нужен модуль i2c-dev и доступ к /dev/i2c-N, который даёт правило udev "
       "из пакета Dimwell."},
      {16,
       "Проблема в том, что ядро не показывает дисплей в /sys/class/backlight, или logind не "
       "разрешает вашему сеансу менять его яркость. Запускайте Dimwell в своём графическом "
       "сеансе."},
      {26,
       "Вероятно вы включили распознавание модели монитора. Опрос монитора по протоколу DDC/CI "
       "это медленная операция, если у вас подключено 5 мониторов, то запуск программы может "
       "длится более 10 секунд."}}},
    {"Ukrainian",
     UkrainianLinuxDocumentation,
     kUkrainianPage,
     {{5,
       "В Linux дисплеї ноутбуків читаються в /sys/class/backlight, а яскравість їм задається "
       "через logind; моніторам потрібен модуль i2c-dev і доступ до /dev/i2c-N, який дає правило "
       "udev з пакета Dimwell."},
      {16,
       "Проблема в тому, що ядро не показує дисплей в /sys/class/backlight, або logind не "
       "дозволяє вашому сеансу змінювати його яскравість. Запускайте Dimwell у своєму "
       "графічному сеансі."},
      {26,
       "Ймовірно ви включили розпізнавання моделі монітора. Опитування монітора по протоколу "
       "DDC/CI це повільна операція, якщо у вас підключено 5 моніторів, то запуск програми може "
       "триває більше 10 секунд."}}},
};

// Going through the rows with a non-fatal check reports every language that differs in one run,
// and the trace tells which one it was.
TEST(DocumentationTest, EachPageIsExactlyItsDocument) {
  for (const Page& page : kPages) {
    SCOPED_TRACE(page.language);
    EXPECT_EQ(page.actual(), page.expected);
  }
}

// Blocks without a passage must match the Windows literal exactly, so a wording changed in a
// shared block has to change on both pages. Only a block listed in the table may differ.
TEST(DocumentationTest, TheLinuxPageTellsOnlyThePassagesOnTheSystemsServicesOtherwise) {
  for (const LinuxPage& page : kLinuxPages) {
    SCOPED_TRACE(page.language);
    const std::string_view windows = page.windowsPage;
    // A view into the literal, without a copy. The subtraction relies on the literal carrying the
    // whole frame: a text shorter than 41 characters would wrap the unsigned length around.
    const std::string_view body =
        windows.substr(kPageStart.size(), windows.size() - kPageStart.size() - kPageEnd.size());
    // The parts are strings of their own, so overwriting some of them below leaves the shared
    // literal untouched for the other tests.
    std::vector<std::string> blocks = SplitText(body, "<br><br>");
    // Fatal on purpose: the passages index this vector unchecked, and with fewer blocks the
    // largest key, 26, could reach past its end. It ends the whole test, so the languages after
    // this one are not compared in that run.
    ASSERT_EQ(blocks.size(), kBlockCount);
    for (const auto& [number, passage] : page.passages) {
      // Compares before the replacement, as afterwards the two would be equal. A passage identical
      // to the Windows text would be a needless entry, and this check reports it.
      EXPECT_NE(blocks[number - 1], passage) << "block " << number;
      blocks[number - 1] = passage;
    }
    // The frame is put back in the same spelling that was cut off, so only the replaced blocks can
    // make the expected text differ from the Windows literal.
    std::string expected(kPageStart);
    // The double break goes before each block but the first: 30 blocks get 29 of them, and none is
    // left before the closing frame.
    for (size_t i = 0; i < blocks.size(); ++i)
      expected += (i == 0 ? "" : "<br><br>") + blocks[i];
    expected += kPageEnd;
    EXPECT_EQ(page.actual(), expected);
    // The equality above cannot catch a Windows term that stands both in a passage of the table
    // and in the page; this search can. It looks for the full service name and not for the word
    // Windows alone, which shared blocks such as the question on numbering still use.
    for (const char* windowsOnly : {"WMI", "Winmgmt", "UAC", "Windows Management"})
      EXPECT_EQ(page.actual().find(windowsOnly), std::string::npos) << windowsOnly;
  }
}

// Needs no expected text, so it also guards against a mistake made alike in a literal and in its
// page, for example a question left without its bold tags.
TEST(DocumentationTest, EveryPageIsOneLineOfThirtyBlocksWithBoldAndLineBreaksOnly) {
  // The label is an owned string, because the Linux ones are put together on the fly. The page is
  // held by reference, so the string a page function returns must outlive this loop.
  std::vector<std::pair<std::string, const std::string&>> pages;
  for (const Page& page : kPages)
    pages.emplace_back(page.language, page.actual());
  for (const LinuxPage& page : kLinuxPages)
    pages.emplace_back(std::string(page.language) + " on Linux", page.actual());
  for (const auto& [language, html] : pages) {
    SCOPED_TRACE(language);
    // Matches either character alone, so a single carriage return or line feed anywhere in the
    // page fails.
    EXPECT_EQ(html.find_first_of("\r\n"), std::string::npos);
    // These two checks must come before the cut below and be fatal. The opening and closing parts
    // cannot overlap, so a page that passes both has at least 41 characters and the length
    // computed for the body cannot wrap.
    ASSERT_TRUE(html.starts_with(kPageStart));
    ASSERT_TRUE(html.ends_with(kPageEnd));

    const std::string_view body = std::string_view(html).substr(
        kPageStart.size(), html.size() - kPageStart.size() - kPageEnd.size());
    const std::vector<std::string> blocks = SplitText(body, "<br><br>");
    ASSERT_EQ(blocks.size(), kBlockCount);
    // Counts from 1 to match the position sets and the numbers in the failure traces; only the
    // access to the vector subtracts one.
    for (size_t number = 1; number <= blocks.size(); ++number) {
      SCOPED_TRACE("block " + std::to_string(number));
      const std::string& block = blocks[number - 1];
      // Two double breaks in a row leave an empty block between them. With three single breaks in
      // a row, one is left over inside a neighbouring block, and the count of line breaks below
      // reports it.
      EXPECT_FALSE(block.empty());
      const bool bold = kBoldBlocks.contains(number);
      // Compared with the expected value in both directions: a heading that lost its bold fails,
      // and so does an answer that is bold as a whole.
      EXPECT_EQ(block.starts_with("<b>") && block.ends_with("</b>"), bold);
      // Adds what the ends alone do not show. A block of two bold runs with plain text between
      // them also starts and ends in bold, but counts 2 here; a bold word inside an answer counts
      // 1 where 0 is expected.
      EXPECT_EQ(Occurrences(block, "<b>"), bold ? 1u : 0u);
      // For blocks 8 and 12 the count must be 3 - 1 = 2, and 0 elsewhere. Double breaks are not
      // counted, as the split has consumed them.
      EXPECT_EQ(Occurrences(block, "<br>"),
                kLineBlocks.contains(number) ? kLinesPerLineBlock - 1 : 0u);
      // No styles, links, lists, entities or images: quotation marks stand as they are.
      EXPECT_EQ(WithoutTags(block).find_first_of("<>&"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace dimwell

// The settings window's layout: every control with its place and size at 96 DPI and its design
// value. Texts that depend on the language are set at start-up.
#pragma once

#include <string>

#include "ui/controls.h"
#include "ui/form.h"

namespace dimwell {

inline constexpr int kFormClientWidth = 710;
inline constexpr int kFormClientHeight = 375;
inline constexpr const char* kFormFontName = "Segoe UI";
inline constexpr int kFormFontHeight = -12;  // 9 points at 96 DPI
inline constexpr const char* kIconFontName = "Font Awesome 5 Free Solid";
// The colour button's picture: a private-use character of the icon font (a palette).
inline constexpr const char* kColorButtonGlyph = "\xEF\x87\xBB";  // U+F1FB
inline constexpr const char* kDefaultColorText = "FFFFFF";

struct SettingsForm {
  ui::TForm Form;

  ui::TGroupBox GroupBox1{"GroupBox1", {15, 10, 280, 350}};
  ui::TCheckBox CheckBox1{"CheckBox1", {15, 27, 256, 17}, &GroupBox1};   // autostart
  ui::TCheckBox CheckBox2{"CheckBox2", {15, 47, 256, 17}, &GroupBox1};   // synchronise
  ui::TCheckBox CheckBox3{"CheckBox3", {15, 67, 256, 17}, &GroupBox1};   // track displays
  ui::TCheckBox CheckBox4{"CheckBox4", {15, 87, 256, 17}, &GroupBox1};   // identify models
  ui::TCheckBox CheckBox5{"CheckBox5", {15, 107, 256, 17}, &GroupBox1};  // hide inactive
  ui::TCheckBox CheckBox6{"CheckBox6", {15, 127, 256, 17}, &GroupBox1};  // reverse the wheel
  ui::TLabel Label1{"Label1", {15, 159, 0, 0}, &GroupBox1};
  ui::TEdit Edit1{"Edit1", {15, 178, 78, 23}, &GroupBox1, kDefaultColorText};
  ui::TButton Button1{"Button1", {100, 177, 30, 25}, &GroupBox1};
  ui::TLabel Label6{"Label6", {148, 159, 0, 0}, &GroupBox1};
  ui::TComboBox ComboBox3{
      "ComboBox3", {148, 178, 115, 23}, &GroupBox1, {"Tahoma", "Arial", "Trebuchet MS"}, 0};
  ui::TLabel Label3{"Label3", {15, 214, 0, 0}, &GroupBox1};
  ui::TComboBox ComboBox1{"ComboBox1",
                          {15, 232, 115, 23},
                          &GroupBox1,
                          {"1%", "5%", "10%", "15%", "20%", "25%", "50%"},
                          1};
  ui::TLabel Label4{"Label4", {148, 215, 0, 0}, &GroupBox1};
  ui::TComboBox ComboBox2{"ComboBox2",
                          {148, 232, 115, 23},
                          &GroupBox1,
                          {"System (auto)", "Русский", "Українська", "English"},
                          0};
  ui::TLabel Label2{"Label2", {15, 272, 248, 65}, &GroupBox1, true};
  // Measuring surface of the tray number's font sizing; never shows text.
  ui::TLabel Label5{"Label5", {272, 8, 4, 14}, &GroupBox1};

  ui::TPageControl PageControl1{"PageControl1", {311, 15, 385, 345}};
  ui::TTabSheet TabSheet1{"TabSheet1", {}, &PageControl1};  // documentation
  ui::TTabSheet TabSheet2{"TabSheet2", {}, &PageControl1};  // service information
  ui::THtmlViewer HtmlViewer1{"HtmlViewer1", {}, &TabSheet1};
  ui::TMemo Log{"Log", {}, &TabSheet2};

  SettingsForm() {
    Button1.SetFont({kIconFontName, kFormFontHeight});
    Button1.SetCaption(kColorButtonGlyph);
    Label5.SetFont({"Tahoma", kFormFontHeight});
  }
};

}  // namespace dimwell

// vorlan-cli config: the configuration the program would start with, as JSON, and a fresh default
// vorlan.ini in the user folder.

#include <nlohmann/json.hpp>

#include <cstdio>
#include <exception>
#include <memory>
#include <variant>

#include "CliCommands.h"
#include "platform/AppConfig.h"
#include "platform/Folders.h"

namespace vorlan::cli {

namespace {

// Keys are the field names; the INI file's own key names differ in places ("SGrid" for ShowGrid). Every
// row of the settings table is listed, and the values that follow from them.
nlohmann::ordered_json ConfigJson(const TAppConfig& config, const std::string& userFolder) {
  nlohmann::ordered_json json;
  json["UserFolder"] = userFolder;
  json["FileName"] = config.FileName;
  json["UnitIsMM"] = config.UnitIsMM;
  json["ToolsLib"] = config.ToolsLib;
  json["NumberFormat"] = config.NumberFormat;
  json["UnitName"] = config.UnitName;
  json["SystemTol"] = config.SystemTol;
  json["ChainTol"] = config.ChainTol;
  json["MaxCurveSeg"] = config.MaxCurveSeg;
  json["SimulTol"] = config.SimulTol;
  json["BackgroundColor"] = config.BackgroundColor;
  json["GridColor"] = config.GridColor;
  json["DefLayersColor"] = config.DefLayersColor;
  json["ShowGrid"] = config.ShowGrid;
  json["GridX"] = config.GridX;
  json["GridY"] = config.GridY;
  json["SubGridX"] = config.SubGridX;
  json["SubGridY"] = config.SubGridY;
  json["ShowAxis"] = config.ShowAxis;
  json["SnapX"] = config.SnapX;
  json["SnapY"] = config.SnapY;
  json["SnapToGrid"] = config.SnapToGrid;
  json["TbrImagesOnly"] = config.TbrImagesOnly;
  json["SkinName"] = config.SkinName;
  json["Theme"] = config.Theme;
  json["Pst"] = config.Pst;
  json["Language"] = config.Language;
  json["UseExtEditor"] = config.UseExtEditor;
  json["ExtEditor"] = config.ExtEditor;
  json["FilePathGeo"] = config.FilePathGeo;
  json["FilePathCnc"] = config.FilePathCnc;
  // Every stored setting, the later ones in the file's order.
  for (const TSetting& setting : SettingsTable())
    if (!json.contains(setting.Name))
      std::visit([&](const auto& value) { json[setting.Name] = value; }, setting.Get(config));
  json["RecentFiles"] = config.RecentFiles;
  return json;
}

int RunConfig(bool writeDefaults) {
  try {
    const std::string userFolder = UserFolder();
    const std::string fileName = ConfigFileName(userFolder);
    if (writeDefaults) {
      // A fresh file: the defaults only, nothing kept from an earlier one.
      const TAppConfig defaults(fileName, TIniFile());
      TIniFile ini;
      defaults.WriteTo(ini);
      EnsureUserFolder(userFolder);
      ini.SaveToFile(fileName);
      std::fprintf(stderr, "vorlan-cli: wrote the default configuration to %s\n", fileName.c_str());
      return 0;
    }
    const TAppConfig config(fileName);
    std::puts(ConfigJson(config, userFolder).dump(2).c_str());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vorlan-cli: %s\n", e.what());
    return 1;
  }
}

}  // namespace

void AddConfigCommand(CLI::App& app, TCommands& commands) {
  auto* command = app.add_subcommand(
      "config", "Print the configuration read from the user folder (VORLAN_USER_PATH or XDG_DATA_HOME/vorlan) as JSON");
  auto writeDefaults = std::make_shared<bool>(false);
  command->add_flag("--write-defaults", *writeDefaults,
                    "Write a fresh vorlan.ini with every key at its default to the user folder instead");
  command->callback(
      [&commands, writeDefaults] { commands.Action = [writeDefaults] { return RunConfig(*writeDefaults); }; });
}

}  // namespace vorlan::cli

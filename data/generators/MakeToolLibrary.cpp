// Writes the tool library shipped with the program (metric), the one a new user finds in the tool page:
// end mills of 1, 3 and 6 mm, a ball mill of 3 mm, a 60 degree V-bit and drills of 3 and 5 mm, with
// cutting data for a small router cutting wood and plastics.

#include <cstdio>
#include <exception>

#include "machining/ToolLibrary.h"

using namespace vorlan;

namespace {

TDatiUtensile Tool(int number, const char* name, int type, double diameter, int speed, double feed, double plunge,
                   double passZ) {
  TDatiUtensile tool;
  tool.ToolNumber = number;
  tool.ToolName = name;
  tool.ToolType = type;
  tool.Diameter = diameter;
  tool.SpindleSpeed = speed;
  tool.FeedRate = feed;
  tool.PlungeRate = plunge;
  tool.PassZ = passZ;
  return tool;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vorlan-make-tools OUTPUT.tlb\n");
    return 2;
  }
  TToolList tools;
  tools.push_back(Tool(1, "End mill 1 mm", ToolType::Flat, 1, 24000, 300, 100, 0.3));
  tools.push_back(Tool(2, "End mill 3 mm", ToolType::Flat, 3, 18000, 800, 250, 1));
  tools.push_back(Tool(3, "End mill 6 mm", ToolType::Flat, 6, 16000, 1200, 350, 2));
  TDatiUtensile ball = Tool(4, "Ball mill 3 mm", ToolType::Ball, 3, 18000, 700, 200, 0.5);
  ball.CornerRadius = 1.5;
  tools.push_back(ball);
  TDatiUtensile vBit = Tool(5, "V-bit 60 deg", ToolType::Conical, 6, 18000, 600, 150, 0.5);
  vBit.Angle = 60;
  tools.push_back(vBit);
  tools.push_back(Tool(6, "Drill 3 mm", ToolType::Drill, 3, 6000, 300, 100, 1));
  tools.push_back(Tool(7, "Drill 5 mm", ToolType::Drill, 5, 5000, 300, 80, 1.5));
  try {
    SaveToolLibrary(argv[1], tools);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vorlan-make-tools: %s\n", e.what());
    return 1;
  }
  return 0;
}

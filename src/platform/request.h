#pragma once
// What another start of the program on the same data folder asks of the one
// running there, in both desktop programs.

namespace pet {

enum class Request { OpenList = 0, ShowInfo = 1, Quit = 2 };

// The request in a message's words.
inline const char* askedText(Request request) {
  switch (request) {
    case Request::ShowInfo:
      return "show its information panel";
    case Request::Quit:
      return "save and quit";
    case Request::OpenList:
      break;
  }
  return "open its slot list";
}

}  // namespace pet

// The program's version and the texts that carry it: the event source name, the banner
// line of the operator log and the About texts (printed by `Vonel --version`).
#pragma once

namespace vonel {

inline constexpr int kVersionMajor = 18;
inline constexpr int kVersionMinor = 14;
inline constexpr int kVersionPatch = 0;
inline constexpr char kVersionLetter = ' ';

inline constexpr char kEventSource[] = "Vonel-Deb(V.18.14.00 )";
inline constexpr char kBanner[] = "===== Vonel V.18.14.00  =====";
inline constexpr char kAboutTitle[] = "Sobre Vonel";
inline constexpr char kAboutProgram[] = "Programa de Comunicação com NODAR TCP/IP";
inline constexpr char kAboutVersionFormat[] = "Versão DEBUG %02d.%02d.%02d%c- %s %s";
inline constexpr char kAboutDate[] = "15/01/2012";
inline constexpr char kWindowTitle[] = "Comunicação com NODAR TCP/IP";

}  // namespace vonel

// Prints what TSistema reports about the program it runs in, one "name=value"
// line each, so that tests can place it in any folder layout.
#include <iostream>

#include "util/sistema.h"

int main() {
  const korvo::util::TSistema sistema;
  std::cout << "GetNomeSistema=" << sistema.GetNomeSistema() << '\n'
            << "GetNomeSistemaMaiusculo=" << sistema.GetNomeSistemaMaiusculo() << '\n'
            << "GetPathNomeSistema=" << sistema.GetPathNomeSistema() << '\n'
            << "GetPathSistema=" << sistema.GetPathSistema() << '\n'
            << "GetPathGeral=" << sistema.GetPathGeral() << '\n'
            << "GetPathRaviduda=" << sistema.GetPathRaviduda() << '\n'
            << "GetPathChromium=" << sistema.GetPathChromium() << '\n'
            << "GetPathMapaImagem=" << sistema.GetPathMapaImagem() << '\n'
            << "SetorDesenvolvimento=" << sistema.SetorDesenvolvimento() << '\n'
            << "TituloOnlineLocalHost=" << sistema.TituloOnlineLocalHost() << '\n'
            << "GetRestauraGrid=" << sistema.GetRestauraGrid() << '\n'
            << "GetVerificaSetorTeste(1)=" << sistema.GetVerificaSetorTeste("1") << '\n'
            << "GetVerificaSetorTeste(2)=" << sistema.GetVerificaSetorTeste("2") << '\n';
  return 0;
}

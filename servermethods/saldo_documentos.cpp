#include "servermethods/saldo_documentos.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "platform/decimal.h"
#include "platform/error.h"

namespace korvo {
namespace {

documents::TClienteClass clienteDe(std::string_view Tipo, std::string_view Inscricao) {
  documents::TClienteClass cliente;
  cliente.FCOL_TIP = std::string(Tipo);
  cliente.FCOL_INF = std::string(Inscricao);
  return cliente;
}

std::int32_t inteiro32(std::int64_t valor) {
  using Limites = std::numeric_limits<std::int32_t>;
  if (valor < Limites::min() || valor > Limites::max()) throw Error("Value out of range: " + std::to_string(valor));
  return static_cast<std::int32_t>(valor);
}

}  // namespace

const documents::TCategoriaFinanceiraSaldoClass& primeiraEntradaDaNuvem(
    const documents::TCategoriaFinSaldoRootClass& nuvem) {
  if (nuvem.FCategoriaFinanceira.empty()) throw Error(std::string(kNuvemSemCategoria));
  return nuvem.FCategoriaFinanceira.front();
}

std::int32_t filialDoChamador(std::string_view Filial) {
  const auto valor = parseDecimal<std::int32_t>(Filial);
  if (!valor) throw Error("'" + std::string(Filial) + "' is not a valid integer value");
  return *valor;
}

FiltroCategoria montarFiltro(const std::vector<erp::FilialDoFiltroRow>& filiais, std::string_view Tipo,
                             std::string_view Inscricao, std::string_view Filial, std::string_view Contrato,
                             std::int32_t RetornoLista) {
  FiltroCategoria resultado;
  auto& filtro = resultado.filtro;
  filtro.FContrato = std::string(Contrato);
  filtro.FTipo = std::string(Tipo);
  filtro.FInscricao = std::string(Inscricao);
  filtro.FFilial = filialDoChamador(Filial);
  filtro.FCategoriaDia = filiais.empty() ? 0 : inteiro32(filiais.front().ctfDia);
  for (const auto& filial : filiais) {
    documents::TLibCategoriaFinanceiraSaldo entrada;
    entrada.FFilial = inteiro32(filial.fil);
    entrada.FDataCaixa = filial.ultimoCaixa;
    entrada.FPeriodoCaixa = inteiro32(filial.ultimoPeriodo);
    entrada.FRetornoLista = RetornoLista;
    filtro.FCategoriaFinanceiraSaldo.push_back(entrada);
    if (filial.vencimento > resultado.diasVencimentoMatriz)
      resultado.diasVencimentoMatriz = inteiro32(filial.vencimento);
  }
  return resultado;
}

documents::TLibFiltrosCategoriaFinanceira filtroCrediario(const std::vector<erp::FilialCaixaRow>& filiais,
                                                          std::string_view Contrato, std::string_view Tipo,
                                                          std::string_view Inscricao) {
  documents::TLibFiltrosCategoriaFinanceira filtro;
  filtro.FContrato = std::string(Contrato);
  filtro.FTipo = std::string(Tipo);
  filtro.FInscricao = std::string(Inscricao);
  for (const auto& filial : filiais) {
    documents::TLibCategoriaFinanceiraSaldo entrada;
    entrada.FFilial = inteiro32(filial.fil);
    entrada.FDataCaixa = filial.ultimoCaixa;
    entrada.FPeriodoCaixa = inteiro32(filial.ultimoPeriodo);
    filtro.FCategoriaFinanceiraSaldo.push_back(entrada);
  }
  return filtro;
}

documents::TCategoriaFinanceiraRootClass documentoSaldoCategoria(const erp::SaldoCategoriaRow& local,
                                                                 const documents::TCategoriaFinSaldoRootClass& nuvem,
                                                                 std::int32_t diasVencimentoMatriz,
                                                                 std::string_view Tipo, std::string_view Inscricao) {
  const auto& saldo = primeiraEntradaDaNuvem(nuvem);
  auto cliente = clienteDe(Tipo, Inscricao);
  cliente.FReceber = local.receber + saldo.FSaldoReceber;
  cliente.FCheque = local.cheque + saldo.FSaldoCheque;
  cliente.FConsignado = local.consignado + saldo.FSaldoConsignado;
  cliente.FDiasVencimento = std::max(nuvem.FDiasVencimento, diasVencimentoMatriz);
  documents::TCategoriaFinanceiraRootClass documento;
  documento.FCategoriaFinanceira.push_back(categoriaDoDocumento(local.categoria));
  documento.FCliente.push_back(std::move(cliente));
  return documento;
}

MapaDeFiliais mapaDeFiliais(const documents::TCategoriaFinSaldoRootClass& nuvem) {
  MapaDeFiliais mapa;
  for (const auto& entrada : nuvem.FCategoriaFinanceira) {
    mapa[entrada.FFilial] = {entrada.FSaldoCheque.toDouble(), entrada.FSaldoReceber.toDouble(),
                             entrada.FSaldoConsignado.toDouble()};
  }
  return mapa;
}

Money moneyDoMapa(double valor) {
  const double unidades = valor * static_cast<double>(Money::kScale);
  if (!std::isfinite(unidades) || std::fabs(unidades) >= 9.2e18) throw Error("Money value out of range");
  // To the nearest ten-thousandth, a tie to the even one.
  auto arredondado = std::floor(unidades);
  const auto resto = unidades - arredondado;
  if (resto > 0.5 || (resto == 0.5 && std::fmod(arredondado, 2.0) != 0.0)) arredondado += 1.0;
  return Money::fromUnits(static_cast<std::int64_t>(arredondado));
}

documents::TCategoriaFinanceiraRootClass documentoSaldoFilial(const std::vector<erp::SaldoFilialRow>& filiais,
                                                              const erp::CrediarioCategoriaRow& categoria,
                                                              const MapaDeFiliais& mapa,
                                                              const documents::TCategoriaFinSaldoRootClass& nuvem,
                                                              std::int32_t diasVencimentoMatriz, std::string_view Tipo,
                                                              std::string_view Inscricao) {
  auto cliente = clienteDe(Tipo, Inscricao);
  const auto acumular = [&cliente](const documents::TFilialClass& filial) {
    cliente.FReceber += filial.FReceber;
    cliente.FCheque += filial.FCheque;
    cliente.FConsignado += filial.FConsignado;
    cliente.FFilial.push_back(filial);
  };

  std::set<std::int32_t> filiaisDoErp;
  for (const auto& row : filiais) {
    documents::TFilialClass filial;
    filial.FFIL_COD = inteiro32(row.fil);
    filial.FReceber = row.receber;
    filial.FCheque = row.cheque;
    filial.FConsignado = row.consignado;
    if (const auto nuvemDaFilial = mapa.find(filial.FFIL_COD); nuvemDaFilial != mapa.end()) {
      filial.FReceber += moneyDoMapa(nuvemDaFilial->second.Receber);
      filial.FCheque += moneyDoMapa(nuvemDaFilial->second.Cheque);
      filial.FConsignado += moneyDoMapa(nuvemDaFilial->second.Consignado);
    }
    filiaisDoErp.insert(filial.FFIL_COD);
    acumular(filial);
  }

  // incluirFiliaisCloud: the branches only the cloud knows, after the ERP's.
  for (const auto& [codigo, saldo] : mapa) {
    if (filiaisDoErp.contains(codigo)) continue;
    documents::TFilialClass filial;
    filial.FFIL_COD = codigo;
    filial.FReceber = moneyDoMapa(saldo.Receber);
    filial.FCheque = moneyDoMapa(saldo.Cheque);
    filial.FConsignado = moneyDoMapa(saldo.Consignado);
    acumular(filial);
  }

  cliente.FDiasVencimento = std::max(nuvem.FDiasVencimento, diasVencimentoMatriz);
  cliente.FCrediarioVencido = categoria.vencido + nuvem.FCrediarioVencido;
  cliente.FCrediarioAVencer = categoria.aVencer + nuvem.FCrediarioAVencer;
  cliente.FCrediarioEmitido = categoria.emitidos + nuvem.FCrediarioEmitido;
  cliente.FCrediarioPago = categoria.pagos + nuvem.FCrediarioPago;
  cliente.FPagamentoLocal = nuvem.FPagamentoLocal;

  documents::TCategoriaFinanceiraRootClass documento;
  documento.FCategoriaFinanceira.push_back(categoriaDoDocumento(categoria.categoria));
  documento.FCliente.push_back(std::move(cliente));
  return documento;
}

documents::TCategoriaFinanceiraRootClass documentoSaldoCrediario(Money receberLocal,
                                                                 const documents::TCategoriaFinSaldoRootClass& nuvem,
                                                                 std::string_view Tipo, std::string_view Inscricao) {
  const auto& saldo = primeiraEntradaDaNuvem(nuvem);
  auto cliente = clienteDe(Tipo, Inscricao);
  cliente.FReceber = receberLocal + saldo.FSaldoReceber;
  documents::TCategoriaFinanceiraRootClass documento;  // no category entry
  documento.FCliente.push_back(std::move(cliente));
  return documento;
}

}  // namespace korvo

/*
 * Describes the data exchanged with a web service as preprocessor lists, holding no code or data
 * of its own. Each record table takes the name of a macro and calls it once per field, so one
 * table can yield members, writing code or reading code depending on the macro passed in. That
 * macro must accept two arguments for a scalar, three for a RECORD and four for an ARRAY. The last
 * two lists work the same way over whole types: one walks the records and their twins, the other
 * the array types. A new record therefore needs its table plus an R entry, and an A entry if it
 * travels in a list.
 */
#pragma once

// The records of the maker's web service, one table per record: each entry is
// a property in element order, with its kind and, for records and arrays, its
// type (and the item element name of an array). servicoweb_registros.h
// expands these tables into the record classes, their XML writers and
// readers and the registrations; nothing else lists a record's fields.
//
// Kinds: TEXT, INT (32-bit), LONG (64-bit), DOUBLE, BOOL, DATETIME,
// NILLABLE_DATETIME, RECORD(name, type), ARRAY(name, array type, item element).

#define KORVO_SW_CobrancaKorvo(F)                                                                                    \
  F(INT, ID) F(TEXT, Contrato) F(DATETIME, Emissao) F(DATETIME, Vencto) F(TEXT, Documento) F(INT, Parcela)          \
  F(INT, TotParcela) F(TEXT, Nota) F(TEXT, Nosso_Numero) F(DOUBLE, Valor) F(DOUBLE, Multa) F(DOUBLE, Juro)           \
  F(INT, Tolerancia) F(TEXT, Obs1) F(TEXT, Obs2) F(TEXT, COL_RAZ) F(TEXT, COL_INF) F(TEXT, COL_END) F(TEXT, COL_NRO) \
  F(TEXT, COL_BAI) F(TEXT, COL_CEP) F(TEXT, COL_MUN_NOM) F(TEXT, COL_MUN_EST) F(TEXT, COL_EMA) F(TEXT, COL_WEB)      \
  F(TEXT, EMP_RAZ) F(TEXT, EMP_INF) F(TEXT, EMP_END) F(TEXT, EMP_NRO) F(TEXT, EMP_BAI) F(TEXT, EMP_CEP)              \
  F(TEXT, EMP_MUN_NOM) F(TEXT, EMP_MUN_EST) F(TEXT, EMP_EMA) F(TEXT, EMP_WEB) F(TEXT, Banco) F(TEXT, Agencia)        \
  F(TEXT, DigAgencia) F(TEXT, ContaCorrente) F(TEXT, DigContaCorrente) F(TEXT, CodigoCedente) F(INT, MargemSuperior) \
  F(TEXT, LayoutBoleto) F(INT, InicioNossoNumero) F(INT, FimNossoNumero) F(INT, DiasProtesto) F(INT, FormaProtesto)  \
  F(TEXT, InstrucaoCaixa) F(TEXT, TipoCobranca)

// The trailing 2 belongs to the class only: the R entry gives this record the XML type KorvoRFID,
// and the T entry derives an empty class KorvoRFID from it. A field added here reaches both
// classes, so the twin never needs a table.
#define KORVO_SW_KorvoRFID2(F) F(TEXT, contrato) F(TEXT, razao) F(TEXT, apelido) F(TEXT, documento)

// The two periodo dates are nillable and can say "no value", while data and liberacao are plain
// DATETIME and have no such state. Changing a date's kind changes what the record can express, not
// just its formatting.
#define KORVO_SW_Autorizacao(F)                                                                                      \
  F(TEXT, token) F(TEXT, contrato) F(INT, filial) F(TEXT, filialNome) F(INT, codigo) F(DATETIME, data)               \
  F(INT, funcionario) F(TEXT, funcionarioNome) F(INT, tipo) F(TEXT, status) F(TEXT, descricao) F(TEXT, mac)          \
  F(DATETIME, liberacao) F(INT, usuario) F(TEXT, usuarioNome) F(TEXT, resposta) F(TEXT, erro)                        \
  F(NILLABLE_DATETIME, periodoInicial) F(NILLABLE_DATETIME, periodoFinal)

// plataforma is TEXT here but INT in KORVO_SW_Ecommerce, so a value can't be copied between the
// two records without a conversion. ArrayOfEcommerceCrm and ArrayOfEcommerceCrm2 both hold this
// record under one XML type name.
#define KORVO_SW_EcommerceCrm(F)                                                                                     \
  F(TEXT, contrato) F(INT, filial) F(DATETIME, dataSincronismo) F(TEXT, razao) F(TEXT, apelido) F(TEXT, apfilial)    \
  F(TEXT, plataforma) F(TEXT, maquina) F(TEXT, versao) F(TEXT, erroEcommerce)

// The backslash must be the last character on its line, because it joins the fields below to the
// macro. A // comment placed between the two lines, or a blank after the backslash on some
// compilers, would cut the list or swallow part of it.
#define KORVO_SW_Ecommerce(F) \
  F(TEXT, contrato) F(INT, filial) F(INT, plataforma) F(TEXT, maquina) F(TEXT, versaoRobo) F(TEXT, erro)

// The most widely nested record: other tables embed it as their filial field, and
// AzureFiltroSelecao also takes a list of it. A field added here therefore appears inside each of
// those records as well. It stands above the tables that use it, and a class holding it by value
// needs the same order.
#define KORVO_SW_AzureFilial(F) F(INT, codigo) F(TEXT, contrato) F(TEXT, apelido)

// porta is a 32-bit INT, so the kind itself sets no narrower range. The twin KorvoMobile shares
// the XML type name KorvoMobile with this class, which means the XML name alone can't tell which
// of the two classes is meant.
#define KORVO_SW_KorvoMobile2(F) F(TEXT, situacao) F(TEXT, path) F(INT, porta)

// Both array types for this record, ArrayOfDispositivoRepresentante and
// ArrayOfDispositivoRepresentante2, have this class as their element. The empty twin
// DispositivoRepresentante is not the element of either, even though the first array's name
// suggests it.
#define KORVO_SW_DispositivoRepresentante2(F)                                                                        \
  F(TEXT, contrato) F(INT, usuario) F(TEXT, situacao) F(DATETIME, dataSincronismo) F(TEXT, erro)                     \
  F(TEXT, versaoUsuario) F(INT, dispositivoRepresentante) F(TEXT, token) F(TEXT, plataforma)

// The four malote fields are TEXT, not nested records, so this table gives them no inner
// structure. The structured counterpart is KORVO_SW_MaloteBusiness, which carries typed lists.
#define KORVO_SW_KorvoBusiness(F)                                                                                    \
  F(TEXT, contrato) F(TEXT, razaoSocial) F(TEXT, apelido) F(TEXT, situacao) F(TEXT, maloteCaixa)                     \
  F(TEXT, maloteVenda) F(TEXT, maloteEstoque) F(TEXT, maloteProduto) F(TEXT, erro)

// Capitalisation is part of each name: Token, Contrato and Filial start with a capital here, while
// tables such as KORVO_SW_Autorizacao use token and contrato. C++ and XML both distinguish case,
// so making the spelling uniform would rename fields. DataCaixa and dataCaixaJson are likewise two
// separate fields, one a nillable date and the other text, and nothing in the table derives one
// from the other.
#define KORVO_SW_CaixaConsultaOnLine(F)                                                                              \
  F(NILLABLE_DATETIME, DataCaixa) F(NILLABLE_DATETIME, DataTransmissao) F(TEXT, dataCaixaJson) F(DOUBLE, credShop)   \
  F(DOUBLE, folha) F(DOUBLE, boleto) F(DOUBLE, deposito) F(DOUBLE, creditoDevolucao) F(DOUBLE, creditoManual)        \
  F(DOUBLE, creditoTroco) F(DOUBLE, receber) F(INT, codigoForma) F(TEXT, descricaoForma) F(DOUBLE, totalForma)       \
  F(TEXT, Token) F(TEXT, Contrato) F(INT, Filial) F(INT, Periodo) F(DOUBLE, Dinheiro) F(DOUBLE, Cheque)              \
  F(DOUBLE, Cartao) F(DOUBLE, Crediario) F(TEXT, Erro) F(TEXT, Apelido)

// ArrayOfUsuarioConsultaOnLine has this class as its element, not the twin UsuarioConsultaOnLine,
// so code filling that array must create UsuarioConsultaOnLine2 objects.
#define KORVO_SW_UsuarioConsultaOnLine2(F)                                                                           \
  F(TEXT, Token) F(TEXT, Contrato) F(INT, Usuario) F(TEXT, Senha) F(TEXT, Apelido) F(TEXT, RestricaoFilial)          \
  F(TEXT, Erro) F(TEXT, Situacao) F(TEXT, Notificacao)

// Both dates are TEXT, so they bypass the date kinds and travel as whatever string the caller
// supplies. Switching them to DATETIME would change the member type and the conversion together.
#define KORVO_SW_AzureHorarioVerao2(F) F(TEXT, dataInicial) F(TEXT, dataFinal) F(TEXT, token)

// Both timestamps are nillable, which lets a record exist with one moment known and the other
// still empty. Callers must check each one separately before using it.
#define KORVO_SW_AzureDataHoraMalote(F)                                                                              \
  F(TEXT, Token) F(TEXT, Contrato) F(INT, Filial) F(NILLABLE_DATETIME, DataHoraTransmissao)                          \
  F(NILLABLE_DATETIME, DataHoraRecebimento)

// cnpj is TEXT because the Brazilian company number has 14 digits: it would overflow a 32-bit INT,
// whose maximum is 2147483647, and a numeric kind would drop leading zeros.
#define KORVO_SW_AzureSimplesNacional(F)                                                                             \
  F(TEXT, token) F(TEXT, contrato) F(INT, empresa) F(INT, filial) F(INT, codigo) F(INT, sistema) F(TEXT, cnpj)       \
  F(TEXT, modelo) F(TEXT, simplesNacional) F(NILLABLE_DATETIME, dataAtualizacao)

// Shows the smallest useful expansion: with a macro defined as COUNT(...) +1, writing 0
// KORVO_SW_AzureCartaoPresenteItem(COUNT) becomes 0 +1 +1, which is 2, one step per field.
#define KORVO_SW_AzureCartaoPresenteItem(F) F(INT, codigo) F(DOUBLE, valor)

// serie and subserie are TEXT and so can hold letters or leading zeros, while numeroatual is an
// INT and can't keep either.
#define KORVO_SW_AzureDocumentoFiscal(F)                                                                             \
  F(TEXT, token) F(TEXT, contrato) F(TEXT, inscricao) F(TEXT, serie) F(TEXT, subserie) F(INT, numeroatual)           \
  F(TEXT, erro)

// Used as the nested controle field of AzureCartaoPresente. The spelling menssagem is the field's
// real name, and code using the member must match it; correcting it here would rename the field
// wherever the table is expanded.
#define KORVO_SW_AzureControleExecucao(F) F(INT, codigo) F(TEXT, menssagem)

// Has the same two fields as the AzureCor, AzureMarca and AzureGrupo tables, yet stays a separate
// record because each has its own class, XML type name and array type. Merging them would lose
// those distinct names.
#define KORVO_SW_AzureColecao(F) F(INT, codigo) F(TEXT, descricao)

// Overlaps with UsuarioConsultaOnLine2 but uses other field names, codigo for Usuario and
// restricao for RestricaoFilial, so moving data between them needs a field-by-field mapping.
#define KORVO_SW_AzureUsuario(F) \
  F(INT, codigo) F(TEXT, senha) F(TEXT, apelido) F(TEXT, restricao) F(TEXT, situacao)

// A change here spreads through nesting: AzureProduto embeds this record, the stock and sales
// records embed AzureProduto, and MaloteBusiness carries lists of all three. AzureFiltroSelecao
// also reaches it through listaCor.
#define KORVO_SW_AzureCor(F) F(INT, codigo) F(TEXT, descricao)

#define KORVO_SW_AzureMarca(F) F(INT, codigo) F(TEXT, descricao)

#define KORVO_SW_AzureGrupo(F) F(INT, codigo) F(TEXT, descricao)

// versao and versaoFiltro are TEXT, which keeps dotted versions intact but makes plain comparison
// alphabetical: "10.0" sorts before "9.0". Ordering versions needs the parts compared as numbers.
#define KORVO_SW_AzureVersaoSistema(F)                                                                               \
  F(TEXT, token) F(INT, sistema) F(TEXT, versao) F(TEXT, descricao) F(DATETIME, data) F(INT, quantidade)             \
  F(TEXT, versaoFiltro) F(TEXT, erro) F(TEXT, servicoWindows)

// filial is the three-argument form: RECORD, the field name, then the class. The third argument
// must name a class from KORVO_SW_RECORDS, here AzureFilial.
#define KORVO_SW_AzureEstacaoBackup(F)                                                                               \
  F(TEXT, token) F(TEXT, erro) F(RECORD, filial, AzureFilial) F(INT, plataforma) F(TEXT, situacao) F(TEXT, mac)      \
  F(TEXT, maquina) F(TEXT, ipLocal)

// discoLocal is LONG because disk figures can exceed 32 bits: 3000000000 fits in 64 bits but is
// above the INT limit. dataTransmissao is TEXT here, though the field of the same name in
// AzureKorvoBackup is a nillable date.
#define KORVO_SW_AzureEstacaoLog(F)                                                                                  \
  F(TEXT, token) F(RECORD, filial, AzureFilial) F(INT, sistema) F(LONG, discoLocal) F(TEXT, log)                     \
  F(TEXT, dataTransmissao)

// tamanhoProduto is TEXT, so it can hold a size such as "M" as well as "42". quantidadeEstoque is
// a DOUBLE and can carry fractions, so code must not assume whole units.
#define KORVO_SW_EcommerceProdutoEstoque(F)                                                                          \
  F(RECORD, filial, AzureFilial) F(INT, codigoEcommerce) F(INT, codigoProduto) F(TEXT, tamanhoProduto)               \
  F(DOUBLE, quantidadeEstoque) F(INT, codigoInclusao) F(INT, codigoAtualizacao)

// The three tamanho fields are LONG for sizes beyond 2147483647, and narrowing one to an int in
// calling code would lose the upper bits. The two dates are nillable independently, so a
// transmission date can be present while the validation date is empty.
#define KORVO_SW_AzureKorvoBackup(F)                                                                                 \
  F(TEXT, token) F(RECORD, filial, AzureFilial) F(INT, sistema) F(LONG, tamanhoLivre) F(LONG, tamanhoBanco)          \
  F(LONG, tamanhoArquivo) F(TEXT, log) F(NILLABLE_DATETIME, dataTransmissao) F(TEXT, caminhoBanco) F(TEXT, maquina)  \
  F(INT, validacao) F(TEXT, localBackup) F(NILLABLE_DATETIME, dataValidacao) F(TEXT, versaoFirebirdBasica)           \
  F(TEXT, versaoFirebirdCompleta)

// valorMinimo is a DOUBLE, which stores a decimal such as 0.10 only approximately. An amount
// worked out by adding such values may miss the minimum by a tiny fraction, so allow for that when
// comparing.
#define KORVO_SW_AzureRegraCartaoPresente(F) \
  F(TEXT, token) F(RECORD, filial, AzureFilial) F(DOUBLE, valorMinimo) F(INT, maxCodigo)

// Nests four records, whose tables all come earlier. KORVO_SW_RECORDS lists AzureProduto before
// AzureCor, AzureMarca and AzureGrupo, so that list gives registration order and can't serve as a
// definition order for classes that hold each other by value.
#define KORVO_SW_AzureProduto(F)                                                                                     \
  F(INT, codigo) F(TEXT, codigoComposto) F(TEXT, descricao) F(TEXT, modelo) F(RECORD, cor, AzureCor)                 \
  F(RECORD, grupo, AzureGrupo) F(RECORD, marca, AzureMarca) F(RECORD, colecao, AzureColecao)

// Has nested records at two places, filial in the middle and controle at the end, and both belong
// to the element order. Moving either to group it with the other would change the sequence
// written.
#define KORVO_SW_AzureCartaoPresente(F)                                                                              \
  F(TEXT, token) F(INT, codigoCartao) F(INT, codigoMovimento) F(RECORD, filial, AzureFilial)                         \
  F(NILLABLE_DATETIME, data) F(INT, periodo) F(INT, movimentoCaixa) F(TEXT, historico) F(DOUBLE, valorCartao)        \
  F(TEXT, situacao) F(TEXT, tipo) F(RECORD, controle, AzureControleExecucao)

// Pairs one card with a list of items. In the four-argument ARRAY form the third argument is the
// array class and the fourth, a quoted string, names the element wrapped around each item. The
// array class also needs its own entry in KORVO_SW_ARRAYS.
#define KORVO_SW_MaloteCartaoPresente(F)                                                                             \
  F(RECORD, cartaoPresente, AzureCartaoPresente)                                                                     \
  F(ARRAY, listaCartaoPresente, ArrayOfAzureCartaoPresenteItem, "AzureCartaoPresenteItem")

// The suffix is spelled Online here but OnLine in the Caixa, Usuario and Venda records. The
// difference matters: the class, table and array names must match letter for letter, or the macros
// refer to names that don't exist.
#define KORVO_SW_EstoqueConsultaOnline(F)                                                                            \
  F(RECORD, filial, AzureFilial) F(RECORD, produto, AzureProduto) F(DOUBLE, precoCusto) F(DOUBLE, precoVarejo)       \
  F(DOUBLE, precoAtacado) F(DOUBLE, precoPromocaoVarejo) F(DOUBLE, precoPromocaoAtacado) F(DOUBLE, estoque)          \
  F(DOUBLE, estoqueConsignado) F(DOUBLE, estoqueConsignadoValor) F(DOUBLE, estoqueConsignadoQuantidade)

// Remessa, Devolucao and Venda each have a valor, quantidade and pecas field, but Inicial has no
// pecas. Code that loops over the groups as if they were uniform must treat that one separately.
#define KORVO_SW_ConsignadoConsultaOnline(F)                                                                         \
  F(RECORD, filial, AzureFilial) F(NILLABLE_DATETIME, dataCaixa) F(TEXT, dataCaixaJson) F(INT, periodo)              \
  F(DOUBLE, valorRemessa) F(DOUBLE, quantidadeRemessa) F(DOUBLE, pecasRemessa) F(DOUBLE, valorDevolucao)             \
  F(DOUBLE, quantidadeDevolucao) F(DOUBLE, pecasDevolucao) F(DOUBLE, valorVenda) F(DOUBLE, quantidadeVenda)          \
  F(DOUBLE, pecasVenda) F(DOUBLE, valorInicial) F(DOUBLE, quantidadeInicial)

// filial comes last here, whereas the stock and consignment records put it first. There are six
// valor fields but five quantidade fields, because valorEmissaoConsignado has no quantity beside
// it, so the two sets can't be paired by position alone.
#define KORVO_SW_VendaConsultaOnLine(F)                                                                              \
  F(NILLABLE_DATETIME, dataCaixa) F(TEXT, dataCaixaJson) F(INT, periodo) F(RECORD, produto, AzureProduto)            \
  F(DOUBLE, quantidadeVenda) F(DOUBLE, quantidadeVendaConsignado) F(DOUBLE, quantidadeDevolucao)                     \
  F(DOUBLE, quantidadeDevolucaoConsignado) F(DOUBLE, quantidadeRemessaConsignado) F(DOUBLE, valorVenda)              \
  F(DOUBLE, valorVendaConsignado) F(DOUBLE, valorDevolucao) F(DOUBLE, valorDevolucaoConsignado)                      \
  F(DOUBLE, valorRemessaConsignado) F(DOUBLE, valorEmissaoConsignado) F(RECORD, filial, AzureFilial)

// listaVendaSemanal is the one array of plain numbers: its class ArrayOfDouble has double as its
// element, and each item is wrapped in an element named "double". It sits twelfth, after eleven
// totals and before three more, so it splits the run of DOUBLE fields. The table sets no fixed
// length for it, so readers should check its size before indexing.
#define KORVO_SW_DashboardConsultaOnline(F)                                                                          \
  F(DOUBLE, totalMes) F(DOUBLE, pecasMes) F(DOUBLE, totalDia) F(DOUBLE, pecasDia) F(DOUBLE, estoqueGeral)            \
  F(DOUBLE, estoqueConsignado) F(DOUBLE, vendasMes) F(DOUBLE, devolucaoMes) F(DOUBLE, consignadoMes)                 \
  F(DOUBLE, consignadoVendaMes) F(DOUBLE, consignadoDevolucaoMes)                                                    \
  F(ARRAY, listaVendaSemanal, ArrayOfDouble, "double") F(DOUBLE, estoqueConsignadoAberto)                            \
  F(DOUBLE, consignadoAberto) F(DOUBLE, receberAberto) F(RECORD, filial, AzureFilial)

// listaCaixa and listaGeralCaixa share both array class and item element, so only the field name
// tells them apart. The class ends in 2 but the item element doesn't: the string follows the XML
// name of the element record, not the C++ array name. The lists carry their own filial in the
// sales, stock and consignment items, separate from the one at the top.
#define KORVO_SW_MaloteBusiness(F)                                                                                   \
  F(TEXT, token) F(RECORD, filial, AzureFilial)                                                                      \
  F(ARRAY, listaCaixa, ArrayOfCaixaConsultaOnLine2, "CaixaConsultaOnLine")                                           \
  F(ARRAY, listaVenda, ArrayOfVendaConsultaOnLine, "VendaConsultaOnLine")                                            \
  F(ARRAY, listaEstoque, ArrayOfEstoqueConsultaOnline, "EstoqueConsultaOnline")                                      \
  F(ARRAY, listaProduto, ArrayOfAzureProduto, "AzureProduto")                                                        \
  F(ARRAY, listaGeralCaixa, ArrayOfCaixaConsultaOnLine2, "CaixaConsultaOnLine")                                      \
  F(ARRAY, listaConsignado, ArrayOfConsignadoConsultaOnline, "ConsignadoConsultaOnline") F(TEXT, tipoExecucao)

// Both lists hold EcommerceProdutoEstoque items, including listaProduto, which might be expected
// to carry AzureProduto. Each item has its own filial besides the outer one, so a caller filling
// this record sets the branch at both levels.
#define KORVO_SW_MaloteEcommerce(F)                                                                                  \
  F(TEXT, token) F(RECORD, filial, AzureFilial)                                                                      \
  F(ARRAY, listaEstoque, ArrayOfEcommerceProdutoEstoque2, "EcommerceProdutoEstoque")                                 \
  F(ARRAY, listaProduto, ArrayOfEcommerceProdutoEstoque2, "EcommerceProdutoEstoque")

// Five flag-and-list pairs follow the header fields, each pesquisar flag directly before its list.
// The table doesn't link the two: a list can be filled while its flag is false, so the caller must
// set both. filial is a single record and listaFilial a list of the same type, and they are
// independent fields.
#define KORVO_SW_AzureFiltroSelecao(F)                                                                               \
  F(TEXT, token) F(RECORD, filial, AzureFilial) F(RECORD, usuario, AzureUsuario) F(BOOL, pesquisarCor)               \
  F(ARRAY, listaCor, ArrayOfAzureCor, "AzureCor") F(BOOL, pesquisarColecao)                                          \
  F(ARRAY, listaColecao, ArrayOfAzureColecao, "AzureColecao") F(BOOL, pesquisarGrupo)                                \
  F(ARRAY, listaGrupo, ArrayOfAzureGrupo, "AzureGrupo") F(BOOL, pesquisarFilial)                                     \
  F(ARRAY, listaFilial, ArrayOfAzureFilial, "AzureFilial") F(BOOL, pesquisarMarca)                                   \
  F(ARRAY, listaMarca, ArrayOfAzureMarca, "AzureMarca")

// Every record class with its XML type name, in the order they are registered.
// R(class, XML type) for a record with a table above; T(class, base) for a
// twin that derives from a "2" record, adds nothing and shares its XML type.
#define KORVO_SW_RECORDS(R, T)                                                                  \
  R(CobrancaKorvo, "CobrancaKorvo") R(KorvoRFID2, "KorvoRFID") T(KorvoRFID, KorvoRFID2)         \
  R(Autorizacao, "Autorizacao") R(EcommerceCrm, "EcommerceCrm") R(Ecommerce, "Ecommerce")      \
  R(AzureFilial, "AzureFilial") R(KorvoMobile2, "KorvoMobile")                                  \
  R(DispositivoRepresentante2, "DispositivoRepresentante")                                      \
  T(DispositivoRepresentante, DispositivoRepresentante2) R(KorvoBusiness, "KorvoBusiness")      \
  R(CaixaConsultaOnLine, "CaixaConsultaOnLine") R(UsuarioConsultaOnLine2, "UsuarioConsultaOnLine") \
  T(UsuarioConsultaOnLine, UsuarioConsultaOnLine2) T(KorvoMobile, KorvoMobile2)                 \
  R(MaloteBusiness, "MaloteBusiness") R(AzureEstacaoBackup, "AzureEstacaoBackup")               \
  R(AzureEstacaoLog, "AzureEstacaoLog") R(AzureHorarioVerao2, "AzureHorarioVerao")              \
  T(AzureHorarioVerao, AzureHorarioVerao2) R(EcommerceProdutoEstoque, "EcommerceProdutoEstoque") \
  R(AzureDataHoraMalote, "AzureDataHoraMalote") R(AzureSimplesNacional, "AzureSimplesNacional") \
  R(AzureKorvoBackup, "AzureKorvoBackup") R(AzureCartaoPresenteItem, "AzureCartaoPresenteItem") \
  R(AzureDocumentoFiscal, "AzureDocumentoFiscal") R(AzureControleExecucao, "AzureControleExecucao") \
  R(AzureRegraCartaoPresente, "AzureRegraCartaoPresente") R(MaloteCartaoPresente, "MaloteCartaoPresente") \
  R(AzureCartaoPresente, "AzureCartaoPresente") R(EstoqueConsultaOnline, "EstoqueConsultaOnline") \
  R(AzureColecao, "AzureColecao") R(ConsignadoConsultaOnline, "ConsignadoConsultaOnline")       \
  R(AzureUsuario, "AzureUsuario") R(AzureProduto, "AzureProduto")                               \
  R(VendaConsultaOnLine, "VendaConsultaOnLine") R(AzureCor, "AzureCor") R(AzureMarca, "AzureMarca") \
  R(AzureGrupo, "AzureGrupo") R(DashboardConsultaOnline, "DashboardConsultaOnline")             \
  R(AzureVersaoSistema, "AzureVersaoSistema") R(MaloteEcommerce, "MaloteEcommerce")             \
  R(AzureFiltroSelecao, "AzureFiltroSelecao")

// Every array type: A(type, XML type, element type).
#define KORVO_SW_ARRAYS(A)                                                                                          \
  A(ArrayOfAutorizacao, "ArrayOfAutorizacao", Autorizacao)                                                          \
  A(ArrayOfAzureCartaoPresente, "ArrayOfAzureCartaoPresente", AzureCartaoPresente)                                  \
  A(ArrayOfAzureCartaoPresenteItem, "ArrayOfAzureCartaoPresenteItem", AzureCartaoPresenteItem)                      \
  A(ArrayOfAzureColecao, "ArrayOfAzureColecao", AzureColecao)                                                       \
  A(ArrayOfAzureCor, "ArrayOfAzureCor", AzureCor)                                                                   \
  A(ArrayOfAzureDataHoraMalote, "ArrayOfAzureDataHoraMalote", AzureDataHoraMalote)                                  \
  A(ArrayOfAzureEstacaoBackup, "ArrayOfAzureEstacaoBackup", AzureEstacaoBackup)                                     \
  A(ArrayOfAzureFilial, "ArrayOfAzureFilial", AzureFilial)                                                          \
  A(ArrayOfAzureGrupo, "ArrayOfAzureGrupo", AzureGrupo)                                                             \
  A(ArrayOfAzureMarca, "ArrayOfAzureMarca", AzureMarca)                                                             \
  A(ArrayOfAzureProduto, "ArrayOfAzureProduto", AzureProduto)                                                       \
  A(ArrayOfAzureSimplesNacional, "ArrayOfAzureSimplesNacional", AzureSimplesNacional)                               \
  A(ArrayOfAzureSimplesNacional2, "ArrayOfAzureSimplesNacional", AzureSimplesNacional)                              \
  A(ArrayOfAzureVersaoSistema, "ArrayOfAzureVersaoSistema", AzureVersaoSistema)                                     \
  A(ArrayOfCaixaConsultaOnLine, "ArrayOfCaixaConsultaOnLine", CaixaConsultaOnLine)                                  \
  A(ArrayOfCaixaConsultaOnLine2, "ArrayOfCaixaConsultaOnLine", CaixaConsultaOnLine)                                 \
  A(ArrayOfCobrancaKorvo, "ArrayOfCobrancaKorvo", CobrancaKorvo)                                                    \
  A(ArrayOfCobrancaKorvo2, "ArrayOfCobrancaKorvo", CobrancaKorvo)                                                   \
  A(ArrayOfConsignadoConsultaOnline, "ArrayOfConsignadoConsultaOnline", ConsignadoConsultaOnline)                   \
  A(ArrayOfDashboardConsultaOnline, "ArrayOfDashboardConsultaOnline", DashboardConsultaOnline)                      \
  A(ArrayOfDispositivoRepresentante, "ArrayOfDispositivoRepresentante", DispositivoRepresentante2)                  \
  A(ArrayOfDispositivoRepresentante2, "ArrayOfDispositivoRepresentante", DispositivoRepresentante2)                 \
  A(ArrayOfDouble, "ArrayOfDouble", double)                                                                         \
  A(ArrayOfEcommerceCrm, "ArrayOfEcommerceCrm", EcommerceCrm)                                                       \
  A(ArrayOfEcommerceCrm2, "ArrayOfEcommerceCrm", EcommerceCrm)                                                      \
  A(ArrayOfEcommerceProdutoEstoque, "ArrayOfEcommerceProdutoEstoque", EcommerceProdutoEstoque)                      \
  A(ArrayOfEcommerceProdutoEstoque2, "ArrayOfEcommerceProdutoEstoque", EcommerceProdutoEstoque)                     \
  A(ArrayOfEstoqueConsultaOnline, "ArrayOfEstoqueConsultaOnline", EstoqueConsultaOnline)                            \
  A(ArrayOfKorvoBusiness, "ArrayOfKorvoBusiness", KorvoBusiness)                                                    \
  A(ArrayOfKorvoBusiness2, "ArrayOfKorvoBusiness", KorvoBusiness)                                                   \
  A(ArrayOfUsuarioConsultaOnLine, "ArrayOfUsuarioConsultaOnLine", UsuarioConsultaOnLine2)                           \
  A(ArrayOfVendaConsultaOnLine, "ArrayOfVendaConsultaOnLine", VendaConsultaOnLine)

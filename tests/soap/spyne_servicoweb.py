#!/usr/bin/python3
"""A few operations of the maker's web service, built with spyne.

The web-service client tests run our client against this server: spyne
parses and validates every request against its own schema (lxml), and
answers with its own prefixes and element forms. Started by the test on
127.0.0.1; it writes the port it listens on to --port-file once it is
ready, and serves until it is killed.

    spyne_servicoweb.py --namespace URI --port-file FILE
"""

import argparse
import logging
import os
import sys
from wsgiref.simple_server import WSGIRequestHandler, make_server

from spyne import Application, ServiceBase, rpc
from spyne.model.binary import ByteArray
from spyne.model.complex import Array, ComplexModel
from spyne.model.fault import Fault
from spyne.model.primitive import Boolean, DateTime, Integer32, Unicode
from spyne.protocol.soap import Soap11
from spyne.server.wsgi import WsgiApplication


def record_types(namespace):
    class AzureVersaoSistema(ComplexModel):
        __namespace__ = namespace
        _type_info = [
            ("token", Unicode),
            ("sistema", Integer32),
            ("versao", Unicode),
            ("descricao", Unicode),
            ("data", DateTime),
            ("quantidade", Integer32),
            ("versaoFiltro", Unicode),
            ("erro", Unicode),
            ("servicoWindows", Unicode),
        ]

    class AzureDataHoraMalote(ComplexModel):
        __namespace__ = namespace
        _type_info = [
            ("Token", Unicode),
            ("Contrato", Unicode),
            ("Filial", Integer32),
            ("DataHoraTransmissao", DateTime(nillable=True)),
            ("DataHoraRecebimento", DateTime(nillable=True)),
        ]

    return AzureVersaoSistema, AzureDataHoraMalote


def make_application(namespace):
    AzureVersaoSistema, AzureDataHoraMalote = record_types(namespace)

    class Servicoweb(ServiceBase):
        # The token of the request picks the answer: "VAZIO" an empty list,
        # "ITEM-NULO" a list whose second item is nil; any other token a list
        # whose first item echoes the request as spyne read it.
        @rpc(AzureVersaoSistema, _returns=Array(AzureVersaoSistema))
        def GetListagemSistemas(ctx, parametro):
            if parametro is None:
                raise Fault("Client", "parametro ausente")
            if parametro.token == "VAZIO":
                return []
            eco = AzureVersaoSistema(
                token=parametro.token,
                sistema=parametro.sistema,
                data=parametro.data,
                quantidade=parametro.quantidade,
                descricao="ECO",
                erro="" if parametro.descricao is None else "descricao enviada",
                servicoWindows="N",
            )
            segundo = None if parametro.token == "ITEM-NULO" else AzureVersaoSistema(
                sistema=9, descricao="INTEGRADOR SERVICE", versao="20.008.01", servicoWindows="S")
            return [eco, segundo, AzureVersaoSistema(sistema=12, descricao="NOVO SISTEMA", servicoWindows="N")]

        # A record in, the same record back with what spyne read.
        @rpc(AzureVersaoSistema, _returns=AzureVersaoSistema)
        def SetVersaoSistema(ctx, versao):
            versao.erro = "lido: %s|%s|%s" % (versao.sistema, versao.versao, versao.data)
            return versao

        # Base64 bytes in; their length and hex digits back.
        @rpc(ByteArray, Unicode, _returns=Unicode, _in_variable_names={"Byte_": "Byte"})
        def SetXmlNfe(ctx, Byte_, Chave):
            dados = b"".join(Byte_ or [])
            return "%s:%d:%s" % (Chave, len(dados), dados.hex())

        # A record with nillable date-times; true when both arrived with a value.
        @rpc(AzureDataHoraMalote, _returns=Boolean)
        def SetDataHoraMalote(ctx, DataHoraMalote):
            return (DataHoraMalote.DataHoraTransmissao is not None and
                    DataHoraMalote.DataHoraRecebimento is not None)

        # Every call is refused with a SOAP fault.
        @rpc(Unicode, _returns=Unicode)
        def GetDescricao(ctx, codSistema):
            raise Fault("Server", "Sistema desconhecido: %s" % codSistema)

    return Application([Servicoweb], tns=namespace, name="servicoweb",
                       in_protocol=Soap11(validator="lxml"), out_protocol=Soap11())


class QuietHandler(WSGIRequestHandler):
    def log_message(self, format, *args):
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--namespace", required=True)
    parser.add_argument("--port-file", required=True)
    arguments = parser.parse_args()
    logging.basicConfig(level=logging.CRITICAL)

    server = make_server("127.0.0.1", 0, WsgiApplication(make_application(arguments.namespace)),
                         handler_class=QuietHandler)
    # Written whole, then renamed, so the test never reads half a number.
    partial = arguments.port_file + ".part"
    with open(partial, "w") as port_file:
        port_file.write("%d\n" % server.server_port)
    os.replace(partial, arguments.port_file)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())

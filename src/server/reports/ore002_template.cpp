// The shipped model of the order report "ORE002". It is rendered on the client into a
// QTextDocument, so it keeps to the HTML and CSS subset Qt's rich text supports. Each data set
// of report_data.h is a list of rows; every tag is escaped ({{...}}), so no stored text can
// add markup to the page. The figures of an item never wrap and their titles break in two, so
// that the product name's column takes the room they leave and wraps only when the page has
// none; each value sits in a cell of its own beside its label.

#include "server/reports/shipped_models.h"

namespace server::reports {

std::string_view orderReportTemplate()
{
    return R"html(<html>
<head>
<meta charset="utf-8">
<title>Encomenda</title>
<style>
body { font-family: 'DejaVu Sans'; font-size: 9pt; }
h1 { font-size: 14pt; margin-bottom: 4px; }
h2 { font-size: 11pt; margin: 0; }
h3 { font-size: 10pt; margin-top: 12px; margin-bottom: 4px; }
th { background-color: #e0e0e0; text-align: left; font-size: 8pt; }
td.num, th.num { text-align: right; }
td.fig, td.lbl { white-space: nowrap; }
.total { font-size: 11pt; font-weight: bold; text-align: right; }
</style>
</head>
<body>
{{#EMPRESA}}
<h2>{{NMRAZSOCEMPR}}</h2>
<p>{{NMEMPRESA}} &middot; Inscrição {{NRINSJUREMPR}} &middot; Inscrição Estadual {{NRINSCESTEMPR}}</p>
{{/EMPRESA}}
{{#FILIAL}}
<p>Filial {{CDFILIAL}} - {{NMFILIAL}}<br>
{{DSENDEFILI}} {{DSCOMPENDFIL}} - {{NMBAIRFILI}} - {{NMMUNICIPIO}}/{{SGESTADO}} - CEP {{NRCEPFILI}}<br>
Telefone {{NRTELEFILI}} &middot; Fax {{NRFAXFILI}} &middot; {{DSEMAILFILI}}</p>
{{/FILIAL}}
{{#ORCAEVENTO}}
<h1>Encomenda {{NRORCAEVENTO}}/{{NRSEQORCAEVE}}</h1>
<table width="100%" cellspacing="0" cellpadding="2">
<tr><td width="20%"><b>Situação</b></td><td>{{DSSITUORCEVE}}</td>
    <td width="20%"><b>Incluída em</b></td><td>{{DTINCLORCEVE}}</td></tr>
<tr><td><b>Digitador</b></td><td>{{NMOPERADOR}}</td>
    <td><b>Vendedor</b></td><td>{{CDVENDEDOR}} - {{NMFANVEN}}</td></tr>
<tr><td><b>Cliente</b></td><td>{{NMCLIENTE}}</td>
    <td><b>Razão Social</b></td><td>{{NMRAZSOCCLIE}}</td></tr>
<tr><td><b>Inscrição</b></td><td>{{NRINSJURCLIE}}</td>
    <td><b>Empresa</b></td><td>{{CDEMPRESAORCA}}</td></tr>
<tr><td><b>Data de Entrega</b></td><td>{{DTHRENTROREV}}</td>
    <td><b>Tipo da Entrega</b></td><td>{{DSTPENTREGA}}</td></tr>
<tr><td><b>Local de Entrega</b></td><td colspan="3">{{DSENDENTOREV}} {{DSCOMPENDORCEVE}}</td></tr>
<tr><td><b>Bairro</b></td><td>{{NMBAIENTOREV}}</td>
    <td><b>Município</b></td><td>{{NMMUNICIPIO}}/{{SGESTADO}} - {{NMPAIS}}</td></tr>
<tr><td><b>Referência</b></td><td>{{DSREFENDOREV}}</td>
    <td><b>Contato</b></td><td>{{NMCONTCLIENC}}</td></tr>
<tr><td><b>Filial Destino</b></td><td>{{CDFILDESTENC}} {{NMFILDESTENC}}</td>
    <td><b>Contato na Filial</b></td><td>{{NMCONTFILENC}}</td></tr>
<tr><td><b>Preço Base</b></td><td>{{CDPRECOBASE}} - {{DSPRECOBASE}}</td>
    <td><b>Tipo</b></td><td>{{NMTPRECEOREV}}</td></tr>
<tr><td><b>Pagamento</b></td><td colspan="3">{{DSTPFORMPGTO}}</td></tr>
<tr><td class="lbl"><b>Forma de Pagamento</b></td><td colspan="3">{{NMFORMPGTO}}</td></tr>
</table>
{{/ORCAEVENTO}}
<h3>Itens</h3>
<table width="100%" cellspacing="0" cellpadding="2" border="1">
<tr><th>Código</th><th>Nome do Produto</th><th class="num">Qtde</th><th>Un.</th>
    <th class="num">Preço<br>Unitário</th><th class="num">Desconto</th><th class="num">Acréscimo</th>
    <th class="num">Vr.<br>Total</th><th>Apresentação</th></tr>
{{#ITEMORCAEVEN}}
<tr><td class="fig">{{CDARVPROD}}</td><td>{{NMPRODUTO}}</td><td class="num fig">{{QTITEMORCEVE}}</td><td class="fig">{{SGUNIDADE}}</td>
    <td class="num fig">{{VRITEMORCEVE}}</td><td class="num fig">{{VRDESCITOREV}}</td><td class="num fig">{{VRACREITOREV}}</td>
    <td class="num fig">{{VRTOTALITEM}}</td><td class="fig">{{DSAPRPROENTR}}</td></tr>
{{/ITEMORCAEVEN}}
</table>
{{#ORCAEVENTO}}
<p class="total">Total: {{VRTOTALORCA}}</p>
{{/ORCAEVENTO}}
<h3>Prazos de Pagamento</h3>
{{#PRAZOPGTO}}
<p>{{QTDIASPGTOREV}} dias: {{VRPERCPGTOREV}} %</p>
{{/PRAZOPGTO}}
{{^PRAZOPGTO}}
<p>Nenhum prazo informado.</p>
{{/PRAZOPGTO}}
{{#OBSEXT}}
<h3>Observação</h3>
<p>{{TXOBSEXTOREV}}</p>
{{/OBSEXT}}
{{#OBSINT}}
<h3>Observação Interna - {{NMDEPTO}}</h3>
<p>{{TXOBSINTOREV}}</p>
{{/OBSINT}}
</body>
</html>
)html";
}

}  // namespace server::reports

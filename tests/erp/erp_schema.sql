-- The part of a store's ERP database that the integration methods read and
-- write: branches and their cash days, people and customers, financial
-- categories, receivables, cheques and goods held in consignment.
-- Company (the _EMP column) is part of every key: one database serves a group of companies.
-- Money is NUMERIC(15,2) (unit prices NUMERIC(15,4)), flags are CHAR(1), and
-- the database's default character set is the ERP code page (WIN1252).
-- There are no foreign keys: the ERP programs keep the rows consistent
-- themselves, and the tests need rows that point nowhere.
-- Statements end with a semicolon at the end of a line.

create table FILIAL (
  FIL_EMP   smallint     not null,
  FIL_COD   smallint     not null,
  FIL_NOM   varchar(60)  not null,
  FIL_CNPJ  varchar(18),
  FIL_SEN   varchar(40),
  FIL_SIT   char(1)      default 'A' not null,
  constraint PK_FILIAL primary key (FIL_EMP, FIL_COD)
);

create table CAIXA (
  CXA_EMP   smallint     not null,
  CXA_FIL   smallint     not null,
  CXA_DTA   date         not null,
  CXA_PER   smallint     not null,
  CXA_ABE   timestamp,
  CXA_FEC   timestamp,
  CXA_SIT   char(1)      default 'F' not null,
  constraint PK_CAIXA primary key (CXA_EMP, CXA_FIL, CXA_DTA, CXA_PER)
);

create table COLABORADOR (
  COL_COD   integer      not null,
  COL_TIP   char(1)      not null,
  COL_INF   varchar(18)  not null,
  COL_NOM   varchar(60)  not null,
  COL_FAN   varchar(60),
  COL_CID   varchar(40),
  COL_UF    char(2),
  COL_DTC   date,
  constraint PK_COLABORADOR primary key (COL_COD)
);
create index IX_COLABORADOR_INSCRICAO on COLABORADOR (COL_TIP, COL_INF);

create table CATEGORIAFINANCEIRA (
  CTF_EMP   smallint      not null,
  CTF_COD   integer       not null,
  CTF_NOM   varchar(40)   not null,
  CTF_APE   varchar(15),
  CTF_CKL   char(1)       default 'N' not null,
  CTF_LIM   numeric(15,2) default 0 not null,
  CTF_CKD   char(1)       default 'N' not null,
  CTF_DIA   smallint      default 0 not null,
  CTF_PAD   char(1)       default 'N' not null,
  CTF_BCS   char(1)       default 'N' not null,
  CTF_LCR   char(1)       default 'N' not null,
  CTF_LCC   char(1)       default 'N' not null,
  CTF_LCVC  char(1)       default 'N' not null,
  constraint PK_CATEGORIAFINANCEIRA primary key (CTF_EMP, CTF_COD)
);

create table CLIENTE (
  CLI_EMP   smallint      not null,
  CLI_COL   integer       not null,
  CLI_CTF   integer,
  CLI_LIM   numeric(15,2) default 0 not null,
  CLI_DTC   date,
  CLI_SIT   char(1)       default 'A' not null,
  constraint PK_CLIENTE primary key (CLI_EMP, CLI_COL)
);
create index IX_CLIENTE_COLABORADOR on CLIENTE (CLI_COL);

-- One instalment of a sale on credit, keyed by where and when its cash
-- movement was recorded: branch, cash day, cash period, movement, instalment.
create table RECEBER (
  REC_EMP   smallint      not null,
  REC_FIL   smallint      not null,
  REC_DTA   date          not null,
  REC_PER   smallint      not null,
  REC_MCX   integer       not null,
  REC_PAR   smallint      not null,
  REC_COL   integer       not null,
  REC_DTE   date,
  REC_DTV   date          not null,
  REC_DPR   date,
  REC_VLR   numeric(15,2) default 0 not null,
  REC_VTP   numeric(15,2) default 0 not null,
  REC_SLD   numeric(15,2) default 0 not null,
  REC_CTL   smallint      default 1 not null,
  REC_GUID  integer,
  constraint PK_RECEBER primary key (REC_EMP, REC_FIL, REC_DTA, REC_PER, REC_MCX, REC_PAR)
);
create index IX_RECEBER_COLABORADOR on RECEBER (REC_EMP, REC_COL);
create index IX_RECEBER_GUID on RECEBER (REC_GUID);

-- CHQ_STS: 1 in hand, 2 deposited, 3 returned, 4 held for later deposit,
-- 5 re-presented, 6 passed on, 7 cleared.
create table CHEQUE (
  CHQ_EMP   smallint      not null,
  CHQ_FIL   smallint      not null,
  CHQ_COD   integer       not null,
  CHQ_COL   integer       not null,
  CHQ_BCO   smallint,
  CHQ_AGE   varchar(6),
  CHQ_CTA   varchar(15),
  CHQ_NUM   varchar(10),
  CHQ_VLR   numeric(15,2) default 0 not null,
  CHQ_STS   smallint      default 1 not null,
  CHQ_DTE   date,
  CHQ_DTV   date          not null,
  CHQ_DPR   date,
  CHQ_DDV   date,
  CHQ_DAC   date,
  constraint PK_CHEQUE primary key (CHQ_EMP, CHQ_FIL, CHQ_COD)
);
create index IX_CHEQUE_COLABORADOR on CHEQUE (CHQ_EMP, CHQ_COL);

-- Goods a customer holds in consignment; ETE_POP names the document that
-- settled the row (NULL while the goods are still out).
create table ESTOQUETERCEIROS (
  ETE_EMP   smallint      not null,
  ETE_FIL   smallint      not null,
  ETE_COD   integer       not null,
  ETE_COL   integer       not null,
  ETE_PRO   integer       not null,
  ETE_DTA   date,
  ETE_QTD   numeric(15,3) default 0 not null,
  ETE_PRU   numeric(15,4) default 0 not null,
  ETE_POP   integer,
  constraint PK_ESTOQUETERCEIROS primary key (ETE_EMP, ETE_FIL, ETE_COD)
);
create index IX_ESTOQUETERCEIROS_COLABORADOR on ESTOQUETERCEIROS (ETE_EMP, ETE_COL);

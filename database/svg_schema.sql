/* The backup catalogue ORV_Svg.gdb as delivered: dialect 3, ISO8859_1.
   INFO_VERSION and the later columns are added by the programs themselves
   when they first connect (the catalogue upgrades itself). */

create table GROUPES (
  GROUPE      VARCHAR(30)  not null,
  NOMLONG     VARCHAR(100),
  constraint PK_GROUPES primary key (GROUPE)
);

create table MODULES (
  APPLI       VARCHAR(30)  not null,
  NOMLONG     VARCHAR(100),
  GROUPE      VARCHAR(30)  not null,
  constraint PK_MODULES primary key (APPLI, GROUPE)
);

create table BASES (
  BASE_ID     INTEGER      not null,
  APPLI       VARCHAR(30)  not null,
  ETAB        VARCHAR(20),
  CHEMIN      VARCHAR(255) not null,
  IB_USER     VARCHAR(31),
  IB_PASSWORD VARCHAR(64),
  ACTIF       CHAR(1),
  constraint PK_BASES primary key (BASE_ID)
);

create table HISTORIQUE (
  OP_ID       INTEGER      not null,
  APPLI       VARCHAR(30)  not null,
  OPERATION   CHAR(1)      not null,
  JOUR        DATE,
  HEURE       VARCHAR(5),
  MACHINE     VARCHAR(31),
  UTILISATEUR VARCHAR(50),
  ZIP         VARCHAR(255),
  EMPDEFAUT   CHAR(1),
  COMMENT     VARCHAR(255),
  constraint PK_HISTORIQUE primary key (OP_ID)
);
create index IDX_HISTORIQUE_APPLI on HISTORIQUE (APPLI, OPERATION);

create generator GEN_BASE_ID;
create generator GEN_OP_ID;

set term ^ ;
create trigger BASES_BI for BASES active before insert position 0 as
begin
  if (new.BASE_ID is null) then new.BASE_ID = gen_id(GEN_BASE_ID, 1);
end^
create trigger HISTORIQUE_BI for HISTORIQUE active before insert position 0 as
begin
  if (new.OP_ID is null) then new.OP_ID = gen_id(GEN_OP_ID, 1);
end^
set term ; ^

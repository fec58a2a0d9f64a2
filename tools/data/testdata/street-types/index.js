module.exports = [
  {
    "suffix": "AVENUE",
    "abbrs": ["AV", "AVE", "AVEN", "AVENU", "AVENUE", "AVN", "AVNUE"],
    "standardAbbr": "AVE"
  },
  {
    "suffix": "BOULEVARD",
    "abbrs": ["BLVD", "BOUL", "BOULEVARD", "BOULV"],
    "standardAbbr": "BLVD"
  },
  {
    "suffix": "CIRCLE",
    "abbrs": ["CIR", "CIRC", "CIRCL", "CIRCLE", "CRCL", "CRCLE"],
    "standardAbbr": "CIR"
  },
  {
    "suffix": "COURT",
    "abbrs": ["COURT", "CT"],
    "standardAbbr": "CT"
  },
  {
    "suffix": "DRIVE",
    "abbrs": ["DR", "DRIV", "DRIVE", "DRV"],
    "standardAbbr": "DR"
  },
  {
    "suffix": "LANE",
    "abbrs": ["LANE", "LN"],
    "standardAbbr": "LN"
  },
  {
    "suffix": "PARKWAY",
    "abbrs": ["PARKWAY", "PARKWY", "PKWAY", "PKWY", "PKY"],
    "standardAbbr": "PKWY"
  },
  {
    "suffix": "PLACE",
    "abbrs": ["PL"],
    "standardAbbr": "PL"
  },
  {
    "suffix": "ROAD",
    "abbrs": ["RD", "ROAD"],
    "standardAbbr": "RD"
  },
  {
    "suffix": "STREET",
    "abbrs": ["STREET", "STRT", "ST", "STR"],
    "standardAbbr": "ST"
  },
  {
    "suffix": "TERRACE",
    "abbrs": ["TER", "TERR", "TERRACE"],
    "standardAbbr": "TER"
  },
  {
    "suffix": "TRAIL",
    "abbrs": ["TRAIL", "TRAILS", "TRL", "TRLS"],
    "standardAbbr": "TRL"
  },
  {
    "suffix": "WAY",
    "abbrs": ["WY", "WAY"],
    "standardAbbr": "WAY"
  }
];

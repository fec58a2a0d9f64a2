// Name list from 1990 census, thanks to github:treyhunner/names
module.exports.first_male = [
  'James',
];

module.exports.last = [
  'Smith',
  'Johnson',
  'Mcdonald',
  'Obrien',
  'Williams',
];

module.exports.first_female = [
  'Mary',
];
